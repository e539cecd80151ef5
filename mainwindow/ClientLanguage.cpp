/*
 * Builds a "Languages" submenu with three checkable actions in one exclusive group. Triggering an
 * action emits languageChanged with that language's catalogue path, which is empty for English.
 * The submenu has no parent and is deleted here; the QPointer lets retranslate() skip it until
 * addLanguageMenu() has run. qtCatalogueFor() maps the same paths to Qt's own catalogue names.
 */
#include "ClientLanguage.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

ClientLanguage::ClientLanguage(QObject* parent)
    : QObject(parent)
{}

ClientLanguage::~ClientLanguage()
{
    // When addLanguageMenu() was never called the pointer is null and this delete does nothing.
    delete languageMenu;
}

QAction* ClientLanguage::addEntry(const QString& text, const QString& languageFile)
{
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    // The path is captured by value, so each action keeps its own.
    connect(action, &QAction::triggered, this, [this, languageFile] { emit languageChanged(languageFile); });
    return action;
}

void ClientLanguage::addLanguageMenu(QMenu* menu)
{
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    // Each language in its own name, whatever language is installed: a
    // reader finds their language without knowing the one now shown.
    turkishAction = addEntry(QStringLiteral("T\u00fcrk\u00e7e"), turkishFile());
    englishAction = addEntry(QStringLiteral("English"), QString());
    arabicAction = addEntry(QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629"), arabicFile());
    // The group only makes the checks exclusive; the menu's order below, with English first, is
    // what the user sees.
    group->addAction(turkishAction);
    group->addAction(englishAction);
    group->addAction(arabicAction);

    languageMenu = new QMenu(tr("Languages"));
    languageMenu->addAction(englishAction);
    languageMenu->addAction(turkishAction);
    languageMenu->addAction(arabicAction);
    menu->addMenu(languageMenu);
}

void ClientLanguage::retranslate()
{
    if (languageMenu)
        languageMenu->setTitle(tr("Languages"));
}

QString ClientLanguage::qtCatalogueFor(const QString& languageFile)
{
    if (languageFile == turkishFile())
        return QStringLiteral("qtbase_tr");
    if (languageFile == arabicFile())
        return QStringLiteral("qtbase_ar");
    // Any other path, English's empty one included, gets no Qt catalogue.
    return QString();
}

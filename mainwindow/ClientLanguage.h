#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;

// The "Languages" submenu: announces the chosen language as the resource
// path of its compiled catalogue (empty for English, the program's own).
class ClientLanguage : public QObject
{
    Q_OBJECT

public:
    explicit ClientLanguage(QObject* parent = nullptr);
    ~ClientLanguage() override;

    // Builds the submenu and adds it to `menu`. Called once.
    void addLanguageMenu(QMenu* menu);
    // The submenu's title in the language now installed; the entries keep
    // each language's name, so that any language finds its way back.
    void retranslate();

    static QString turkishFile() { return QStringLiteral(":/translations/translations-turkish.qm"); }
    static QString arabicFile() { return QStringLiteral(":/translations/translations-arabic.qm"); }
    // Qt's own catalogue (dialog buttons, colour names) for a language file; empty for English.
    static QString qtCatalogueFor(const QString& languageFile);

signals:
    void languageChanged(QString languageFile);

private:
    QAction* addEntry(const QString& text, const QString& languageFile);

    // No parent, so no menu deletes it along with its own children; this
    // object deletes it instead.
    QPointer<QMenu> languageMenu;
    QAction* turkishAction = nullptr;
    QAction* englishAction = nullptr;
    QAction* arabicAction = nullptr;
};

#pragma once

// Installs a compiled translation catalogue for the lifetime of the object,
// as a language switch does, and delivers the language-change events that
// installing and removing it post to every window.

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTranslator>

class InstalledCatalogue
{
public:
    explicit InstalledCatalogue(const QString& file)
    {
        m_installed = m_translator.load(file) && QCoreApplication::installTranslator(&m_translator);
        deliver();
    }

    ~InstalledCatalogue()
    {
        QCoreApplication::removeTranslator(&m_translator);
        deliver();
    }

    bool isInstalled() const { return m_installed; }

    static void deliver() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); }

private:
    QTranslator m_translator;
    bool m_installed = false;
};

#pragma once

#include <QObject>
#include <QUrl>

class QMediaPlayer;

// The terminal's four sounds (login, disconnection, trade, error), each a
// player made once and replayed from the start. The sounds carry their
// players' names.
class TerminalSounds : public QObject
{
    Q_OBJECT

public:
    enum Sound { loginSound, disconnectedSound, tradeSound, errorSound };

    explicit TerminalSounds(QObject* parent = nullptr);

    void play(Sound sound);
    // The sound's resource URL.
    QUrl url(Sound sound) const;

private:
    QMediaPlayer* players[4] = {};
};

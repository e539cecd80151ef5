/*
 * Builds one media player per sound at construction and replays the right one from the start on
 * request.
 */
#include "TerminalSounds.h"

#include <QMediaPlayer>

TerminalSounds::TerminalSounds(QObject* parent)
    : QObject(parent)
{
    const char* const urls[] = {"qrc:/sound/login.wav", "qrc:/sound/disconnected.wav", "qrc:/sound/trade.wav",
                                "qrc:/sound/error.wav"};
    // The loop runs from loginSound to errorSound, so each enum value indexes both urls and
    // players.
    for (int sound = loginSound; sound <= errorSound; ++sound) {
        auto* player = new QMediaPlayer(this);
        player->setMedia(QUrl(QLatin1String(urls[sound])));
        player->setVolume(100);
        players[sound] = player;
    }
}

void TerminalSounds::play(Sound sound)
{
    QMediaPlayer* player = players[sound];
    // Playing is asynchronous; without an audio device the player only reports an error.
    if (player->error() != QMediaPlayer::NoError && player->error() != QMediaPlayer::ResourceError)
        return;
    // Rewinding first makes a sound that is still playing restart from the beginning.
    player->setPosition(0);
    player->play();
}

QUrl TerminalSounds::url(Sound sound) const
{
    return players[sound]->media().request().url();
}

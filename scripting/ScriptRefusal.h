#pragma once

#include <QString>
#include <stdexcept>

// Thrown by the bridge at a call the terminal no longer takes from a script
// (its run has ended, it ignored Stop, the terminal is closing); scripts see
// it as a RuntimeError with this text.
class ScriptRefusal : public std::runtime_error
{
public:
    explicit ScriptRefusal(const QString& text)
        : std::runtime_error(text.toStdString())
    {}
};

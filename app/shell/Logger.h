#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace lumelo {

// The entry point of logging: formats every Qt message into one line for the file writer
// (OfflineLogger), applies the category filter of a level and starts crash reporting in front
// of the chain. Static state only; never instantiated.
class Logger : public QObject
{
    Q_OBJECT

public:
    // Main thread, once, before other threads exist. level 1..4 filters categories (4: no debug).
    static void init(const QString& dataPath, int level);
    // Main thread, at exit: stops crash reporting, then closes the file writer.
    static void close();

    // "Debug   ", "Info    ", "Warning ", "Critical", "Fatal   "; empty for other types.
    static QString levelName(QtMsgType type);
    // The filter rules of a level; empty when the level sets none.
    static QString filterRules(int level);
    // "<time> | <level> | <line> | <file base name> | <message>".
    static QString formatLine(QtMsgType type, const QMessageLogContext& context, const QString& msg);

private:
    Logger() = default;

    // Qt message handler; runs on whichever thread logs.
    static void formatter(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    static bool s_initialized;
    static QtMessageHandler s_previous;
};

} // namespace lumelo

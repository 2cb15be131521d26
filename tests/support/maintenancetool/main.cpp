// Stand-in maintenance tool for the updater's tests (see CMakeLists.txt for its controls).

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

// Appends the arguments after the program name as one compact JSON array on a line of its own.
// Compact output holds no line breaks, so runs that share a file stay apart. Without a record path
// nothing is written.
void record(int argc, char** argv)
{
    const QByteArray path = qgetenv("LUMELO_MT_RECORD");
    if (path.isEmpty())
        return;
    QJsonArray args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    record(argc, argv);

    const int delayMs = qEnvironmentVariableIntValue("LUMELO_MT_DELAY_MS");
    if (delayMs > 0)
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);

    // SIGKILL can not be caught, so the process ends with a signal instead of an exit code. The
    // record is already on disk: its file closed when record() returned.
    if (qgetenv("LUMELO_MT_CRASH") == "1")
        ::kill(::getpid(), SIGKILL);

    // Other commands, and "ch" without an answer path, print nothing and exit with 0.
    if (argc > 1 && QByteArray(argv[1]) == "ch") {
        const QByteArray answerPath = qgetenv("LUMELO_MT_ANSWER");
        if (!answerPath.isEmpty()) {
            QFile answer(QString::fromLocal8Bit(answerPath));
            if (!answer.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read the answer file\n");
                return 2;
            }
            const QByteArray bytes = answer.readAll();
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        }
    }
    return 0;
}

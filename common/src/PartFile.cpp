/*
 * Keeps a partly received file resumable: the data sits at one path, and a small JSON record
 * beside it says which byte ranges have arrived. Saving syncs the data before replacing the
 * record, and loading believes the record only if it fits the data file's present size. A separate
 * lock file, held through an open descriptor, keeps two users of the same part apart; load, save
 * and discard do not check that it is held.
 */
#include <common/PartFile.h>

#include <common/OwnerFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace common {

namespace {

const QString Kind = QStringLiteral("lumelo-part");
constexpr int Version = 1;

} // namespace

// Ranges are half-open, so 0 to 100 and 150 to 200 add up to 150 bytes.
qint64 PartFile::State::received() const
{
    qint64 sum = 0;
    for (const auto& r : ranges)
        sum += r.second - r.first;
    return sum;
}

PartFile::PartFile(const QString& path)
    : m_path(path)
{
}

PartFile::~PartFile()
{
    unlock();
}

// Never waits: a lock held elsewhere gives false at once, even when another object in this same
// process holds it. Repeated calls are not counted, so one unlock() releases it.
bool PartFile::lock()
{
    if (m_lockFd >= 0)
        return true;
    const QString lockPath = m_path + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lockPath);
    // Locks are never removed while the folder is in use: a lock file unlinked under a program
    // that waits for it would let two programs hold "the" lock at once.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void PartFile::unlock()
{
    if (m_lockFd < 0)
        return;
    ::flock(m_lockFd, LOCK_UN);
    ::close(m_lockFd);
    m_lockFd = -1;
}

// Fills a local State first, so the caller's one is untouched whenever this returns false.
bool PartFile::load(State& state) const
{
    QFile record(rangesPath());
    if (!record.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(record.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError || o.value(QStringLiteral("kind")) != Kind
        || o.value(QStringLiteral("version")).toInt() != Version) {
        qWarning().noquote() << QStringLiteral("a part file's record is damaged or newer, the part starts over [PF-L1]: %1").arg(rangesPath());
        return false;
    }
    State s;
    s.size = o.value(QStringLiteral("size")).toVariant().toLongLong();
    s.etag = o.value(QStringLiteral("etag")).toString().toLatin1();
    s.lastModified = o.value(QStringLiteral("lastModified")).toString().toLatin1();
    s.contentType = o.value(QStringLiteral("contentType")).toString();
    const qint64 onDisk = QFileInfo(m_path).size();
    for (const QJsonValue& v : o.value(QStringLiteral("ranges")).toArray()) {
        // Ranges must be ascending with a gap between them: after 0 to 100, a start of 100 is
        // refused just as 50 is, so neighbours have to be merged before saving.
        const qint64 a = v.toArray().at(0).toVariant().toLongLong();
        const qint64 b = v.toArray().at(1).toVariant().toLongLong();
        // A record that claims bytes past the end of the file is not that file's.
        if (a < 0 || b <= a || b > s.size || b > onDisk || (!s.ranges.empty() && a <= std::prev(s.ranges.end())->second))
            return false;
        s.ranges.emplace(a, b);
    }
    if (s.size <= 0)
        return false;
    state = s;
    return true;
}

bool PartFile::save(const State& state, QFileDevice& data) const
{
    // Data first: after a crash the record may lag behind the file, but must not claim bytes that
    // never reached the disk.
    if (!sync(data))
        return false;
    QJsonArray ranges;
    // Offsets are written as strings because a JSON number read as a double is exact only up to
    // 2^53.
    for (const auto& r : state.ranges)
        ranges.append(QJsonArray{QString::number(r.first), QString::number(r.second)});
    const QJsonObject o{{QStringLiteral("kind"), Kind},
                        {QStringLiteral("version"), Version},
                        {QStringLiteral("size"), QString::number(state.size)},
                        {QStringLiteral("etag"), QString::fromLatin1(state.etag)},
                        {QStringLiteral("lastModified"), QString::fromLatin1(state.lastModified)},
                        {QStringLiteral("contentType"), state.contentType},
                        {QStringLiteral("ranges"), ranges}};
    return OwnerFiles::write(rangesPath(), QJsonDocument(o).toJson(QJsonDocument::Compact)) == OwnerFiles::Write::Written;
}

void PartFile::discard() const
{
    // The record goes first, so an interruption here leaves data without a record, which load()
    // rejects.
    QFile::remove(rangesPath());
    QFile::remove(m_path);
}

bool PartFile::sync(QFileDevice& file)
{
    if (!file.flush())
        return false;
    // flush() only hands Qt's buffer to the system; fsync() pushes it to the disk. A closed file
    // has handle -1 and fails.
    return file.handle() >= 0 && ::fsync(file.handle()) == 0;
}

} // namespace common

/*
 * Checks the modes, the contents and the error results that OwnerFiles leaves on a real file
 * system, inside a temporary folder made anew for each row. The helpers at the top prepare a
 * folder or file with a given mode and read modes and contents back independently of OwnerFiles.
 * The umask is cleared for the whole run, so a mode that comes out narrow was set by the code
 * under test. The failure test also has to work for root, so it gives up some capabilities around
 * the one write that must fail.
 */
#include <common/OwnerFiles.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using common::OwnerFiles;

namespace {

// The mask keeps the set-user, set-group and sticky bits too, so a stray one fails the comparison.
// A path that can't be examined gives -1, which equals no expected mode.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The mode is set by chmod after creation, since chmod, unlike creation, is not subject to the
// umask. The old=1 entry lets the settings rows see whether earlier keys survive, and the file
// rows whether earlier content is gone.
void makeWithMode(const QString& path, bool folder, int mode)
{
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nold=1\n");
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Root writes into any folder whatever its mode: on this thread only, and for as long as it
// lives, it loses the capability to, as any other user has not got it.
class WithoutModeOverride
{
public:
    WithoutModeOverride()
    {
        if (::geteuid() != 0)
            return;
        // Version 3 of this call fills two data structs, 64 capabilities in two halves, so both
        // arrays need two elements. Pid 0 in the header means the calling thread.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is lowered. The capabilities stay in the permitted set, which is
        // what lets the destructor raise them again. All three have numbers below 32, so they are
        // in the first struct.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutModeOverride()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the capabilities when it died, while the other object still counted on
    // their absence.
    WithoutModeOverride(const WithoutModeOverride&) = delete;
    WithoutModeOverride& operator=(const WithoutModeOverride&) = delete;

    // True for an ordinary user, where nothing had to be lowered, and for root only if capset
    // succeeded. Ask before relying on file modes to refuse anything.
    bool holds() const { return ::geteuid() != 0 || m_lowered; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// Selects the call a row goes through: makeFolder, makeFolders, write or syncSettings.
enum class Made { Folder, Folders, File, Settings };

} // namespace

// Lets QTest keep a Made in a data column and QFETCH take it out. It has to be at global scope,
// outside the namespace above.
Q_DECLARE_METATYPE(Made)

// Folders and files of the user's alone: their modes whatever the umask and whatever was
// there before, writes that replace a file whole, and failed writes that keep it.
class TestOwnerFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Anything made with the default mode would be open to everyone.
        m_umask = ::umask(0);
    }
    // The umask belongs to the whole process, so the value that umask(0) returned is put back.
    void cleanupTestCase() { ::umask(m_umask); }

    void modes_data();
    void modes();
    void failedWrite_data();
    void failedWrite();
    void nothingAboveTheRoot();

private:
    mode_t m_umask = 022;
};

void TestOwnerFiles::modes_data()
{
    QTest::addColumn<Made>("made");
    QTest::addColumn<int>("before"); // the mode of what is there already, 0 for nothing
    QTest::addColumn<int>("mode");
    QTest::newRow("new folder") << Made::Folder << 0 << 0700;
    QTest::newRow("folder others could read") << Made::Folder << 0755 << 0700;
    QTest::newRow("new folders from the root down") << Made::Folders << 0 << 0700;
    QTest::newRow("folders under a root others could write") << Made::Folders << 0777 << 0700;
    QTest::newRow("new file") << Made::File << 0 << 0600;
    QTest::newRow("file others could read") << Made::File << 0644 << 0600;
    QTest::newRow("new settings") << Made::Settings << 0 << 0600;
    QTest::newRow("settings others could read") << Made::Settings << 0644 << 0600;
}

void TestOwnerFiles::modes()
{
    QFETCH(Made, made);
    QFETCH(int, before);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString file = root + QStringLiteral("/kept.json");
    const bool folders = made == Made::Folder || made == Made::Folders;
    // File and settings rows need their parent first. Folder rows must find no root unless the row
    // asks for one, as making it is what they test.
    if (!folders)
        QVERIFY(OwnerFiles::makeFolder(root));
    if (before != 0)
        makeWithMode(folders ? root : file, folders, before);

    QStringList expected; // what must have the mode
    switch (made) {
    case Made::Folder:
        QVERIFY(OwnerFiles::makeFolder(root));
        expected = QStringList{root};
        break;
    case Made::Folders:
        // The root itself and the folder in between count as much as the last one: with a root of
        // 0777 before, all three must end at 0700.
        QVERIFY(OwnerFiles::makeFolders(root, root + QStringLiteral("/a/b")));
        expected = QStringList{root, root + QStringLiteral("/a"), root + QStringLiteral("/a/b")};
        break;
    case Made::File: {
        QString error;
        QCOMPARE(OwnerFiles::write(file, "{\"new\":1}", &error), OwnerFiles::Write::Written);
        QVERIFY(error.isEmpty());
        QCOMPARE(contentOf(file), QByteArray("{\"new\":1}"));
        // Replaced whole: no temporary file stays beside it.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kept.json")});
        expected = QStringList{file};
        break;
    }
    case Made::Settings: {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("new"), 2);
        QVERIFY(OwnerFiles::syncSettings(settings));
        const QSettings read(file, QSettings::IniFormat);
        QCOMPARE(read.value(QStringLiteral("new")).toInt(), 2);
        // Unlike write, a settings sync keeps what was there: a file made beforehand still gives
        // old=1, and a new one has no such key, so toInt gives 0.
        QCOMPARE(read.value(QStringLiteral("old")).toInt(), before != 0 ? 1 : 0);
        expected = QStringList{file};
        break;
    }
    }
    // By now the settings object is gone, and its destructor may write too, so the modes seen here
    // are the final ones.
    for (const QString& path : qAsConst(expected))
        QVERIFY2(modeOf(path) == mode, qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
}

void TestOwnerFiles::failedWrite_data()
{
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("no folder") << false;
}

void TestOwnerFiles::failedWrite()
{
    QFETCH(bool, folderThere);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString file = root + QStringLiteral("/kept.json");
    if (folderThere) {
        QVERIFY(OwnerFiles::makeFolder(root));
        QCOMPARE(OwnerFiles::write(file, "old"), OwnerFiles::Write::Written);
        // With 0500 the owner can list and enter the folder but create nothing in it. The file
        // inside stays writable, so an attempt to overwrite it in place would succeed and show up
        // below as a wrong result.
        QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0500), 0);
    }
    QString error;
    OwnerFiles::Write result = OwnerFiles::Write::Written;
    {
        // The inner scope ends right after the write, so the capabilities are back before the
        // folder's mode is restored and the temporary folder is removed.
        WithoutModeOverride asUser;
        if (!asUser.holds())
            QSKIP("root's override of file modes can not be set aside here");
        result = OwnerFiles::write(file, "new", &error);
    }
    ::chmod(QFile::encodeName(root).constData(), 0700);
    QCOMPARE(result, OwnerFiles::Write::NotOpened);
    QVERIFY2(!error.isEmpty(), "a failed write says why");
    if (folderThere) {
        QCOMPARE(contentOf(file), QByteArray("old"));
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kept.json")});
    } else {
        // A write must not create the missing parent folder on its own.
        QVERIFY(!QFileInfo::exists(root));
    }
}

void TestOwnerFiles::nothingAboveTheRoot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    makeWithMode(shared, true, 0755);
    // The folder asked for is the parent of the root, not something under it. The call must refuse
    // before touching anything: the parent keeps 0755 and the root is not made.
    QVERIFY(!OwnerFiles::makeFolders(shared + QStringLiteral("/mine"), shared));
    QCOMPARE(modeOf(shared), 0755);
    QVERIFY(!QFileInfo::exists(shared + QStringLiteral("/mine")));
}

QTEST_GUILESS_MAIN(TestOwnerFiles)
#include "tst_ownerfiles.moc"

#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// The highlights, notes and bookmarks of one book, in book order: the model of the list in
// the contents panel and what both readers draw from. Kept per (user, book, product) like
// the reading place, or under the identity of a book from the computer (LocalBooks), in the
// user's profile or in "local" when nobody is signed in, as one JSON file under
// "annotations/" of the data folder: folders 0700, files 0600, written whole or not at all,
// left in place at sign-out. A kept file that cannot be read is moved aside to
// "<name>.damaged-<time>" with a warning and the book starts with none.
//
// Places are AnnotationLocation maps ("page" for PDF, "text" for EPUB). A highlight runs
// from "start" to "end" and may keep "rects" for drawing: maps of "page", "x", "y", "w", "h"
// in page units (PDF). A bookmark has only "start". The readers say which places no longer
// exist in the file they opened (setFound, or pageCount for pages); those stay, marked.
//
// Written at every change. GUI thread only.
class Annotations : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY keyChanged)
    Q_PROPERTY(qint64 bookId READ bookId WRITE setBookId NOTIFY keyChanged)
    Q_PROPERTY(qint64 productId READ productId WRITE setProductId NOTIFY keyChanged)
    Q_PROPERTY(QString fileIdentity READ fileIdentity WRITE setFileIdentity NOTIFY keyChanged)
    // The book's title, for the export.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // Pages in the opened file (PDF; 0: not known): a highlight or bookmark past the end is
    // not found in this edition.
    Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY pageCountChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Bumped at every change, for bindings that call the functions below.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // Why the last import or export failed, as the reader shows it (empty: it went well).
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // The export writes its numbers in Persian digits (the interface is Persian).
    Q_PROPERTY(bool persianDigits READ persianDigits WRITE setPersianDigits NOTIFY persianDigitsChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        TypeRole,     // "highlight" or "bookmark"
        ColorRole,    // 0 to 3
        ExcerptRole,
        NoteRole,
        HasNoteRole,
        StartRole,
        EndRole,
        PageRole,     // page index from 0 of a "page" start, else -1
        PageLabelRole, // the page shown, from 1 ("pageLabel", or page + 1); 0: none
        ChapterRole,  // chapter index of a "text" start, else -1
        ChapterTitleRole,
        FoundRole,    // false: not found in this edition
        RectsRole,
    };
    Q_ENUM(Roles)

    static const int Colors = 4;
    // What an import reads at most.
    static const qint64 MaxFileBytes = 4 * 1024 * 1024;
    static const int MaxEntries = 20000;
    static const int MaxDepth = 8;
    static const int MaxNoteLength = 20000;
    static const int MaxExcerptLength = 4000;
    static const int MaxRects = 400;

    explicit Annotations(QObject* parent = nullptr);

    qint64 userId() const { return m_userId; }
    void setUserId(qint64 id);
    qint64 bookId() const { return m_bookId; }
    void setBookId(qint64 id);
    qint64 productId() const { return m_productId; }
    void setProductId(qint64 id);
    QString fileIdentity() const { return m_fileIdentity; }
    void setFileIdentity(const QString& identity);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    int pageCount() const { return m_pageCount; }
    void setPageCount(int count);
    int count() const { return m_entries.size(); }
    int revision() const { return m_revision; }
    QString problem() const { return m_problem; }
    bool persianDigits() const { return m_persianDigits; }
    void setPersianDigits(bool persian);

    // The data folder's "annotations" folder, or the one a test sets.
    static QString root();
    static void setRoot(const QString& root);
    // The file of a key ("" without a key).
    static QString pathOf(qint64 userId, qint64 bookId, qint64 productId);
    static QString pathOfFile(qint64 userId, const QString& fileIdentity);

    // Takes the key from the ids and reads what is kept; false without a key.
    Q_INVOKABLE bool restore();

    // The id of the new highlight ("" when the places are no places or of two kinds). The
    // place first in book order becomes its start (a right-to-left line ends on its left).
    Q_INVOKABLE QString addHighlight(const QVariantMap& start, const QVariantMap& end, int color,
                                     const QString& excerpt, const QVariantList& rects = QVariantList());
    // A highlight kept without rectangles on page `page` (an import) takes the given ones,
    // in page units, as the reader found them under its characters; false if it has some.
    Q_INVOKABLE bool setPageRects(const QString& id, int page, const QVariantList& rects);
    Q_INVOKABLE bool setColor(const QString& id, int color);
    Q_INVOKABLE bool setNote(const QString& id, const QString& note);
    Q_INVOKABLE bool remove(const QString& id);

    // The bookmark at a place from `from` up to `to` (a page or a spread), or "".
    Q_INVOKABLE QString bookmarkIn(const QVariantMap& from, const QVariantMap& to) const;
    // Removes the bookmark in [from, to] or adds one at `from`; true when there is one now.
    Q_INVOKABLE bool toggleBookmark(const QVariantMap& from, const QVariantMap& to, const QString& excerpt = QString());
    // A bookmark on page `page` (PDF), the same way.
    Q_INVOKABLE QString bookmarkOnPage(int page) const;
    Q_INVOKABLE bool togglePageBookmark(int page, const QString& excerpt = QString());

    // Highlights with a rect on page `page`, each a map of "id", "color", "hasNote", "found"
    // and "rects" (that page's only).
    Q_INVOKABLE QVariantList highlightsOnPage(int page) const;
    // Highlights that overlap [from, to] (EPUB: the chapter text shown), as maps of "id",
    // "color", "hasNote", "start", "end", "excerpt".
    Q_INVOKABLE QVariantList highlightsBetween(const QVariantMap& from, const QVariantMap& to) const;
    // The highlight with a rect at (x, y) on page `page` in page units, or "".
    Q_INVOKABLE QString highlightAt(int page, double x, double y) const;

    // Everything about one annotation, by the roles' names ("id", "type", ...); empty when none.
    Q_INVOKABLE QVariantMap get(const QString& id) const;
    Q_INVOKABLE int indexOf(const QString& id) const;
    // A reader that checked a place in the file it opened.
    Q_INVOKABLE void setFound(const QString& id, bool found);
    // A reflowable book's reader after a layout: the page each annotation starts on now
    // (id to the page shown, from 1), as the list and the export show it. Kept with the rest.
    Q_INVOKABLE void setPageLabels(const QVariantMap& labels);

    // Helpers for QML, as AnnotationLocation.
    Q_INVOKABLE QVariantMap pageLocation(int page, double x, double y, int character = -1) const;
    Q_INVOKABLE QVariantMap textLocation(int chapter, int character) const;

    // "markdown" or "json"; the text, or "" with `problem` set.
    Q_INVOKABLE QString exportText(const QString& format) const;
    // Writes exportText to a file (a path or a file URL); false with `problem` set.
    Q_INVOKABLE bool exportTo(const QString& fileOrUrl, const QString& format);
    // Reads a JSON export of this book and merges it by place: an annotation at the same
    // place takes the imported colour and note, the others are added. A file of another
    // book, or one that is not such a file, is refused whole with `problem` set; what is
    // kept stays as it was. Returns the number of annotations added or changed, -1 refused.
    Q_INVOKABLE int importFrom(const QString& fileOrUrl);
    Q_INVOKABLE int importText(const QByteArray& json);

    // The key an export carries ("store/<book>/<product>" or "file/<identity>").
    QString bookKey() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void keyChanged();
    void titleChanged();
    void pageCountChanged();
    void countChanged();
    void revisionChanged();
    void problemChanged();
    void persianDigitsChanged();

private:
    struct Entry
    {
        QString id;
        QString type;
        int color = 0;
        QString excerpt;
        QString note;
        QVariantMap start;
        QVariantMap end;
        QVariantList rects;
        QDateTime created;
        QDateTime modified;
        bool found = true; // told by the reader; not kept
    };

    static QVariantMap pageRect(int page, const QVariantMap& rect);
    static bool entryFromJson(const QVariant& value, Entry* entry);
    static QVariantMap entryToJson(const Entry& entry);
    bool isFound(const Entry& entry) const;
    int insertSorted(const Entry& entry);
    int row(const QString& id) const;
    void changed(int row);
    void setProblem(const QString& problem);
    bool save();
    QString markdown() const;
    QByteArray json() const;

    qint64 m_userId = 0;
    qint64 m_bookId = 0;
    qint64 m_productId = 0;
    QString m_fileIdentity;
    QString m_title;
    QString m_path; // taken by restore(); empty: nothing is kept
    int m_pageCount = 0;
    int m_revision = 0;
    bool m_persianDigits = false;
    QString m_problem;
    QVector<Entry> m_entries; // in book order
};

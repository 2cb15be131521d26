#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

// The place a reader left a book at, kept in the settings store under the user, the book and
// the format (its product id; download links change), so that the book opens there again.
// Sign-out leaves it there for the same user; another user's ids never find it. The key is
// taken by restore(): a sign-out while the book is open still stores under the reader's user.
// Stored on save(), every few page turns (a crash loses little) and when the object goes.
// GUI thread only.
class ReadingPosition : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(qint64 bookId READ bookId WRITE setBookId NOTIFY bookIdChanged)
    Q_PROPERTY(qint64 productId READ productId WRITE setProductId NOTIFY productIdChanged)
    // A book from the computer (LocalBooks::identityOf): its place is kept under its identity,
    // in the user's profile, or in the local profile "local" when nobody is signed in; the
    // book and product ids are not used then.
    Q_PROPERTY(QString fileIdentity READ fileIdentity WRITE setFileIdentity NOTIFY fileIdentityChanged)
    Q_PROPERTY(bool found READ found NOTIFY foundChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(QString fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(QString position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    // How much of the book lies behind the place, 0 to 1 (-1: not known, as in a place kept
    // before it was); the reader's own measure, which a new layout leaves alone.
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)

public:
    // The latest place kept of one book, whichever its format.
    struct Kept
    {
        QDateTime time;
        double fraction = -1;
    };

    // Page turns between two writes.
    static const int TurnsPerSave = 3;

    explicit ReadingPosition(QObject* parent = nullptr);
    // Stores a place changed since the last save.
    ~ReadingPosition() override;

    qint64 userId() const { return m_userId; }
    void setUserId(qint64 id);
    qint64 bookId() const { return m_bookId; }
    void setBookId(qint64 id);
    qint64 productId() const { return m_productId; }
    void setProductId(qint64 id);
    QString fileIdentity() const { return m_fileIdentity; }
    void setFileIdentity(const QString& identity);
    // restore() read a stored place.
    bool found() const { return m_found; }
    // PDF: page index (-1: none) and zoom (0: none). EPUB: the engine's kept place (empty:
    // none) and the font size (0: none).
    int page() const { return m_page; }
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // PDF: how far down the page the view's middle is, as a share of the page's height (-1:
    // none, as in a place kept before there was an offset), and how the page is fitted
    // ("width", "page", "zoom"; empty: as a new book).
    double offset() const { return m_offset; }
    void setOffset(double offset);
    QString fit() const { return m_fit; }
    void setFit(const QString& fit);
    QString position() const { return m_position; }
    void setPosition(const QString& position);
    int fontSize() const { return m_fontSize; }
    void setFontSize(int size);
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    // When the place was stored (invalid: never).
    QDateTime time() const { return m_time; }

    // Takes the key from the ids and reads its place; false without one (or without all ids).
    Q_INVOKABLE bool restore();
    // Writes the place with the time now under the key restore() took; nothing without a key
    // or without a page or position.
    Q_INVOKABLE void save();

    // Whose a book from the computer is kept under: the user, or "local" with nobody signed in.
    static QString profileOf(qint64 userId);
    // The settings group of a place.
    static QString groupOf(qint64 userId, qint64 bookId, qint64 productId);
    static QString groupOfFile(qint64 userId, const QString& fileIdentity);
    // The store's books the user has kept places of, by book id.
    static QHash<qint64, Kept> keptBooks(qint64 userId);

signals:
    void userIdChanged();
    void bookIdChanged();
    void productIdChanged();
    void fileIdentityChanged();
    void foundChanged();
    void pageChanged();
    void zoomChanged();
    void offsetChanged();
    void fitChanged();
    void positionChanged();
    void fontSizeChanged();
    void fractionChanged();
    void timeChanged();

private:
    void turned();

    qint64 m_userId = 0;
    qint64 m_bookId = 0;
    qint64 m_productId = 0;
    QString m_fileIdentity;
    QString m_group; // taken by restore(); empty: nothing is stored
    bool m_found = false;
    int m_page = -1;
    double m_zoom = 0;
    double m_offset = -1;
    QString m_fit;
    QString m_position;
    int m_fontSize = 0;
    double m_fraction = -1;
    QDateTime m_time;
    bool m_dirty = false;
    int m_turns = 0; // since the last write
};

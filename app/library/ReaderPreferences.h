#pragma once

#include <QObject>

// How a user likes to read, in every book: the paper, and the EPUB reader's typography and
// pages. Kept in the settings under the user, written at each change.
class ReaderPreferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId NOTIFY userIdChanged)
    // 0 normal, 1 sepia, 2 night.
    Q_PROPERTY(int paper READ paper WRITE setPaper NOTIFY paperChanged)
    // 0 tight, 1 normal, 2 loose.
    Q_PROPERTY(int lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    // 0 narrow, 1 normal, 2 wide.
    Q_PROPERTY(int margins READ margins WRITE setMargins NOTIFY marginsChanged)
    // Lines set flush on both sides instead of on their start.
    Q_PROPERTY(bool justified READ justified WRITE setJustified NOTIFY justifiedChanged)
    // 0 one page or two as the window's width allows, 1 always one, 2 always two.
    Q_PROPERTY(int pageLayout READ pageLayout WRITE setPageLayout NOTIFY pageLayoutChanged)

public:
    explicit ReaderPreferences(QObject* parent = nullptr);

    qint64 userId() const { return m_userId; }
    void setUserId(qint64 userId);
    int paper() const { return m_paper; }
    void setPaper(int paper);
    int lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int step);
    int margins() const { return m_margins; }
    void setMargins(int step);
    bool justified() const { return m_justified; }
    void setJustified(bool justified);
    int pageLayout() const { return m_pageLayout; }
    void setPageLayout(int layout);

signals:
    void userIdChanged();
    void paperChanged();
    void lineSpacingChanged();
    void marginsChanged();
    void justifiedChanged();
    void pageLayoutChanged();

private:
    // Sets one of the three-step choices; false when it is out of range or unchanged.
    bool setStep(int* field, int value, const char* key);
    void write(const QString& key, const QVariant& value) const;

    qint64 m_userId = 0;
    int m_paper = 0;
    int m_lineSpacing = 1;
    int m_margins = 1;
    bool m_justified = false;
    int m_pageLayout = 0;
};

#pragma once

#include <QObject>

// A book's rating. Setters compare exactly; BookData::setRate() replaces all three
// values at once and always announces them.
// GUI thread only, like every data object.
class BookRate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float avg READ avg WRITE setAvg NOTIFY avgChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(float max READ max WRITE setMax NOTIFY maxChanged)

public:
    explicit BookRate(QObject* parent = nullptr);

    float avg() const { return m_avg; }
    int count() const { return m_count; }
    float max() const { return m_max; }

    // Stores the three values without comparing and emits all three change signals.
    void assign(float avg, int count, float max);

    void setAvg(float avg);
    void setCount(int count);
    void setMax(float max);

signals:
    void avgChanged();
    void countChanged();
    void maxChanged();

private:
    float m_avg = 0.0f;
    int m_count = 0;
    float m_max = 0.0f;
};

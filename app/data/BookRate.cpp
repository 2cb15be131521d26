/*
 * Stores a rating and announces changes, either value by value or all together.
 */
#include "data/BookRate.h"

BookRate::BookRate(QObject* parent)
    : QObject(parent)
{
}

void BookRate::setAvg(float avg)
{
    if (m_avg == avg)
        return;
    m_avg = avg;
    emit avgChanged();
}

void BookRate::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
}

void BookRate::setMax(float max)
{
    if (m_max == max)
        return;
    m_max = max;
    emit maxChanged();
}

void BookRate::assign(float avg, int count, float max)
{
    // All three fields are stored before the first signal, so a handler of avgChanged() already
    // reads the new count and maximum.
    m_avg = avg;
    m_count = count;
    m_max = max;
    emit avgChanged();
    emit countChanged();
    emit maxChanged();
}

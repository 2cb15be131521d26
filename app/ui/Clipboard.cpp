/*
 * Forwards each call to the application's clipboard in its global mode, so a QGuiApplication must
 * exist before any of them runs.
 */
#include "ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard::Clipboard(QObject* parent)
    : QObject(parent)
{
}

void Clipboard::setText(const QString& str)
{
    QGuiApplication::clipboard()->setText(str, QClipboard::Clipboard);
}

QString Clipboard::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void Clipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

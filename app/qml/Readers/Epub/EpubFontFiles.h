#pragma once

#include <QObject>
#include <QString>

// The engine lays EPUB books out with font files it reads from disk, not with the fonts of the
// program's resources: this copies the reader's Vazirmatn files once into the cache folder and
// names that folder for the stylesheet. QML singleton "EpubFontFiles" of "lumelo.readers" 1.0.
// GUI thread.
class EpubFontFiles : public QObject
{
    Q_OBJECT
    // The folder holding "Vazirmatn-Regular.ttf" and "Vazirmatn-Bold.ttf"; empty when they
    // could not be written (the engine then falls back to its own fonts).
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    explicit EpubFontFiles(QObject* parent = nullptr);

    QString folder() const;

private:
    mutable QString m_folder;
    mutable bool m_tried = false;
};

#pragma once

#include <folion/FolionExport.h>

#include <QObject>

namespace folion {

// Kept for binary compatibility of the library's interface; it holds nothing. Any thread.
class FOLION_EXPORT PdfSelection : public QObject
{
    Q_OBJECT

public:
    explicit PdfSelection(QObject* parent = nullptr);
    ~PdfSelection() override;
};

} // namespace folion

#pragma once

#include <QColor>
#include <QSGMaterial>

namespace folionqml {

// A flat colour blended with what lies under it: Normal (over it), Multiply (a marker on
// paper: the ink stays as dark as it was) or Screen (a light marker on dark paper: light text
// stays light). OpenGL scene graph only; the blend is set while its shader is active.
class HighlightMaterial : public QSGMaterial
{
public:
    enum Blend { Normal = 0, Multiply = 1, Screen = 2 };

    explicit HighlightMaterial(Blend blend);

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader() const override;
    int compare(const QSGMaterial* other) const override;

    Blend blend() const { return m_blend; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

private:
    Blend m_blend;
    QColor m_color;
};

} // namespace folionqml

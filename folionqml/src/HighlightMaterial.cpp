/*
 * Draws flat-coloured geometry in the Qt Quick scene graph with one of three OpenGL blend modes.
 * The material carries colour and mode; type() leads the renderer to the shader that
 * createShader() built for that mode, and updateState() hands it the colour of the material being
 * drawn. The mode is fixed at construction in both classes, while the colour may change between
 * frames.
 */
#include "HighlightMaterial.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSGMaterialShader>

namespace folionqml {

namespace {

class HighlightShader : public QSGMaterialShader
{
public:
    explicit HighlightShader(HighlightMaterial::Blend blend)
        : m_blend(blend)
    {
    }

    const char* vertexShader() const override
    {
        return "uniform highp mat4 qt_Matrix;\n"
               "attribute highp vec4 vertex;\n"
               "void main() { gl_Position = qt_Matrix * vertex; }\n";
    }

    const char* fragmentShader() const override
    {
        return "uniform lowp vec4 color;\n"
               "uniform lowp float qt_Opacity;\n"
               "void main() { gl_FragColor = color * qt_Opacity; }\n";
    }

    char const* const* attributeNames() const override
    {
        static const char* const names[] = {"vertex", nullptr};
        return names;
    }

    void initialize() override
    {
        m_matrix = program()->uniformLocation("qt_Matrix");
        m_opacity = program()->uniformLocation("qt_Opacity");
        m_color = program()->uniformLocation("color");
    }

    // The renderer blends premultiplied colours over the frame; these change the blend while
    // this shader draws and give the renderer's back after.
    void activate() override
    {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        if (m_blend == HighlightMaterial::Multiply)
            gl->glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); // frame × mix(1, colour, alpha)
        else if (m_blend == HighlightMaterial::Screen)
            gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR); // 1 − (1 − frame)(1 − colour·alpha)
    }

    void deactivate() override
    {
        if (m_blend != HighlightMaterial::Normal)
            QOpenGLContext::currentContext()->functions()->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void updateState(const RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override
    {
        if (state.isMatrixDirty())
            program()->setUniformValue(m_matrix, state.combinedMatrix());
        if (state.isOpacityDirty())
            program()->setUniformValue(m_opacity, state.opacity());
        // Sent on each call, since materials of one type share this shader and may differ in
        // colour. The blend factors need premultiplied components: #5555ff00 has alpha 85/255 =
        // 0.333 and becomes about (0.111, 0.333, 0, 0.333), which Multiply turns into (0.778, 1,
        // 0.667) over white and leaves black over black.
        const QColor c = static_cast<HighlightMaterial*>(newMaterial)->color();
        const float a = float(c.alphaF());
        program()->setUniformValue(m_color, QVector4D(float(c.redF()) * a, float(c.greenF()) * a, float(c.blueF()) * a, a));
    }

private:
    HighlightMaterial::Blend m_blend;
    int m_matrix = -1;
    int m_opacity = -1;
    int m_color = -1;
};

} // namespace

HighlightMaterial::HighlightMaterial(Blend blend)
    : m_blend(blend)
{
    // Without this flag the renderer could draw the node in its opaque pass, with blending off.
    setFlag(Blending, true);
}

QSGMaterialType* HighlightMaterial::type() const
{
    // One type per mode, because the renderer keeps one shader per type and the shader has its
    // mode built in. The enum values 0 to 2 are the indexes, so a further mode needs a larger
    // array.
    static QSGMaterialType types[3];
    return &types[m_blend];
}

QSGMaterialShader* HighlightMaterial::createShader() const
{
    return new HighlightShader(m_blend);
}

int HighlightMaterial::compare(const QSGMaterial* other) const
{
    // The renderer compares materials of equal type() only, so the cast holds and the modes
    // already agree; the colour is all that can differ.
    const auto* o = static_cast<const HighlightMaterial*>(other);
    const QRgb a = m_color.rgba();
    const QRgb b = o->m_color.rgba();
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace folionqml

/*
 * Turns the graphics keys of a settings file into a Plan and applies it to Qt before the first
 * window exists. Data flows one way: defaults are written for a new file, plan() reads the keys,
 * effectiveBackend() adjusts the interface to the platform, and apply() hands the result to Qt
 * through an attribute, a call and environment variables. Optional fields left empty mean that the
 * matching setting is not touched.
 */
#include "shell/GraphicsConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QSettings>

namespace lumelo {

namespace {

const QString DefaultConfig = QStringLiteral("graphic/DefaultConfig");
const QString EnableHighDpiScaling = QStringLiteral("graphic/EnableHighDpiScaling");
const QString RenderLoop = QStringLiteral("graphic/RenderLoop");
const QString OpenGlMode = QStringLiteral("graphic/OpenGlMode");
const QString SceneGraphBackend = QStringLiteral("graphic/SceneGraphBackend");
const QString Rhi = QStringLiteral("graphic/Rhi");
const QString RhiSoftwareRenderer = QStringLiteral("graphic/RhiSoftwareRenderer");
const QString DebugInfo = QStringLiteral("graphic/DebugInfo");

} // namespace

void GraphicsConfig::writeDefaultsIfMissing(QSettings& settings, const QString& path)
{
    // An existing file is left as it is even when keys are absent, so the user's edits survive;
    // plan() fills the gaps.
    if (QFile::exists(path))
        return;
    settings.setValue(DefaultConfig, true);
    settings.setValue(EnableHighDpiScaling, true);
    settings.setValue(RenderLoop, QStringLiteral("threaded"));
    settings.setValue(OpenGlMode, QStringLiteral("desktop"));
    settings.setValue(SceneGraphBackend, QString());
    settings.setValue(Rhi, true);
    settings.setValue(RhiSoftwareRenderer, false);
    settings.setValue(DebugInfo, false);
    settings.sync();
}

GraphicsConfig::Plan GraphicsConfig::plan(const QSettings& settings)
{
    Plan p;
    p.defaultSetup = settings.value(DefaultConfig, true).toBool();
    p.debugInfo = settings.value(DebugInfo, false).toBool();
    // The default set-up overrides the other keys except DebugInfo. openGlMode and
    // rhiSoftwareRenderer stay empty, so applyEnvironment() leaves their variables alone.
    if (p.defaultSetup) {
        p.highDpiScaling = true;
        p.renderLoop = "threaded";
        p.backend = QSGRendererInterface::Direct3D11Rhi;
        return p;
    }
    p.highDpiScaling = settings.value(EnableHighDpiScaling, true).toBool();
    p.backend = backendFromName(settings.value(SceneGraphBackend, QString()).toString());
    p.openGlMode = settings.value(OpenGlMode, QStringLiteral("desktop")).toString().toLocal8Bit();
    p.renderLoop = settings.value(RenderLoop, QStringLiteral("threaded")).toString().toLocal8Bit();
    p.rhiSoftwareRenderer = settings.value(RhiSoftwareRenderer, false).toBool();
    return p;
}

std::optional<GraphicsConfig::Api> GraphicsConfig::backendFromName(const QString& name)
{
    static const struct
    {
        const char* name;
        Api api;
    } table[] = {
        {"Unknown", QSGRendererInterface::Unknown},
        {"Software", QSGRendererInterface::Software},
        {"OpenGL", QSGRendererInterface::OpenGL},
        {"Direct3D12", QSGRendererInterface::Direct3D12},
        {"OpenVG", QSGRendererInterface::OpenVG},
        {"OpenGLRhi", QSGRendererInterface::OpenGLRhi},
        {"Direct3D11Rhi", QSGRendererInterface::Direct3D11Rhi},
        {"VulkanRhi", QSGRendererInterface::VulkanRhi},
        {"MetalRhi", QSGRendererInterface::MetalRhi},
        {"NullRhi", QSGRendererInterface::NullRhi},
        {"", QSGRendererInterface::Direct3D11Rhi},
    };
    // The match is exact and case-sensitive: "OpenGL" finds its row, while "opengl" falls through
    // to nullopt and apply() then selects no interface.
    for (const auto& row : table) {
        if (name == QLatin1String(row.name))
            return row.api;
    }
    return std::nullopt;
}

std::optional<GraphicsConfig::Api> GraphicsConfig::effectiveBackend(const Plan& plan, bool windows)
{
    if (windows)
        return plan.backend;
    // This test must come before the one on the backend: plan() puts Direct3D11Rhi into a default
    // set-up, which would otherwise give nullopt here instead of OpenGL.
    if (plan.defaultSetup)
        return QSGRendererInterface::OpenGL;
    if (plan.backend == QSGRendererInterface::Direct3D11Rhi || plan.backend == QSGRendererInterface::Direct3D12)
        return std::nullopt;
    return plan.backend;
}

void GraphicsConfig::applyEnvironment(const Plan& plan)
{
    if (plan.openGlMode)
        qputenv("QT_OPENGL", *plan.openGlMode);
    qputenv("QSG_RENDER_LOOP", plan.renderLoop);
    // An explicit false still writes "0" and so replaces an inherited value; only an empty
    // optional leaves the variable as it was.
    if (plan.rhiSoftwareRenderer)
        qputenv("QSG_RHI_PREFER_SOFTWARE_RENDERER", *plan.rhiSoftwareRenderer ? "1" : "0");
    // The variable is set but not cleared, so a QSG_INFO inherited from the environment stays in
    // force when debugInfo is false.
    if (plan.debugInfo)
        qputenv("QSG_INFO", "1");
}

void GraphicsConfig::apply(const Plan& plan)
{
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    // Qt reads this attribute while the application object is constructed; set later, it has no
    // effect.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, plan.highDpiScaling);
    if (const auto api = effectiveBackend(plan, windows))
        QQuickWindow::setSceneGraphBackend(*api);
    applyEnvironment(plan);
}

} // namespace lumelo

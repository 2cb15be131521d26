/*
 * Switches the interface language by swapping the installed QTranslators and retranslating the QML
 * engine, and keeps the choice and the first-run flag in QSettings. initial() must run before an
 * instance is constructed: the constructor applies the stored language at once, and until the
 * static flag is set both language setters only warn and return. setLanguage() does the actual
 * switch; setLanguageAdoptedToSystem() tries it with each system language and then records the
 * choice as automatic.
 */
#include "ui/AppController.h"

#include "i18n/TranslationResources.h"
#include "ui/CachedNetFactory.h"

#include <common/OwnerFiles.h>

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>
#include <QSettings>
#include <QTranslator>

QCoreApplication* AppController::s_application = nullptr;
QPointer<QQmlEngine> AppController::s_engine;
bool AppController::s_initialised = false;

namespace {

const QString LanguageKey = QStringLiteral("language");
const QString FirstTimeKey = QStringLiteral("first_time");
// Any other stored value, or none at all, counts as a first run.
const QString FirstRunDone = QStringLiteral("8");
const QString TranslationFolder = QStringLiteral(":/i18n/");

} // namespace

// Each entry reads rtl, translation files, available. Arabic is known but not available, so
// choosing it is stored and signalled, yet no translator is loaded and the layout stays
// left-to-right.
AppController::AppController(QObject* parent)
    : QObject(parent)
    , m_languages{
          {QLocale::Persian, {true, {QStringLiteral("lumelo_fa_IR")}, true}},
          {QLocale::Arabic, {true, {QStringLiteral("lumelo_ar_001")}, false}},
          {QLocale::English, {false, {QStringLiteral("lumelo_en_US")}, true}},
      }
{
    QSettings settings;
    // A missing or non-numeric entry reads as 0, which selects the automatic choice.
    const int stored = settings.value(LanguageKey, 0).toInt();
    const QString firstTime = settings.value(FirstTimeKey, QString()).toString();
    if (stored != 0)
        setLanguage(static_cast<QLocale::Language>(stored));
    else
        setLanguageAdoptedToSystem();
    m_firstTime = firstTime != FirstRunDone;
}

AppController::~AppController() = default;

void AppController::initial(QCoreApplication* application, QQmlEngine* engine)
{
    lumelo::initTranslationResources();
    s_application = application;
    s_engine = engine;
    s_initialised = true;
}

bool AppController::checkInitialised()
{
    if (s_initialised)
        return true;
    qWarning() << "the AppController is not initialized. use initial() method in the main().";
    return false;
}

void AppController::retranslate()
{
    if (QQmlEngine* engine = s_engine.data())
        engine->retranslate();
}

void AppController::setRtl(bool rtl)
{
    if (m_isRtl == rtl)
        return;
    m_isRtl = rtl;
    emit isRtlChanged();
}

void AppController::uninstallTranslators()
{
    for (QTranslator* translator : qAsConst(m_translators)) {
        // m_translators holds only translators that were installed, so a failure means the list
        // and the application disagree, and the program ends.
        if (!QCoreApplication::removeTranslator(translator))
            qFatal("can't uninstall old translators (71824AFI)");
    }
    retranslate();
    qDeleteAll(m_translators);
    m_translators.clear();
}

void AppController::storeSetting(const QString& key, const QVariant& value)
{
    // The store holds the signed-in account too: it is created, and kept, readable by the user only.
    QSettings settings;
    settings.setValue(key, value);
    common::OwnerFiles::syncSettings(settings);
}

// An unknown language returns before anything is touched, so the current translators, direction
// and stored value stay as they were.
void AppController::setLanguage(QLocale::Language language)
{
    if (!checkInitialised())
        return;
    const auto found = m_languages.constFind(language);
    if (found == m_languages.constEnd()) {
        qWarning() << "the language is unknown";
        return;
    }

    uninstallTranslators();
    // Starting from left-to-right means a failed load never leaves the flag of the previous
    // language behind.
    setRtl(false);

    if (m_language != language) {
        m_language = language;
        storeSetting(LanguageKey, static_cast<int>(language));
    }

    if (found->available) {
        for (const QString& file : found->translationFiles) {
            auto* translator = new QTranslator(this);
            if (!translator->load(file, TranslationFolder) || !QCoreApplication::installTranslator(translator)) {
                // This translator is not in m_translators yet, so it is deleted here. The language
                // remains selected and stored despite the failure.
                delete translator;
                qWarning() << "can't load the translation file:" << file;
                retranslate();
                emit languageChanged();
                return;
            }
            m_translators.append(translator);
        }
        setRtl(found->rtl);
    }

    retranslate();
    emit languageChanged();
}

void AppController::setLanguageAdoptedToSystem()
{
    if (!checkInitialised())
        return;
    const QStringList systemLanguages = QLocale::system().uiLanguages();
    qDebug() << "setting language automatically...";
    qDebug() << "system languages:" << systemLanguages.join(QLatin1Char(','));
    for (const QString& name : systemLanguages) {
        const QLocale locale(name);
        setLanguage(locale.language());
        // setLanguage() returns nothing, so m_language shows whether it accepted the name. With
        // de-DE, fa-IR, German is unknown and changes nothing, then Persian is applied and ends
        // the search.
        if (m_language == locale.language()) {
            qDebug() << "> applied language:" << locale.name();
            break;
        }
    }
    const bool changed = m_language != QLocale::AnyLanguage;
    // Only the recorded choice goes back to automatic; the translators and direction just applied
    // stay. The 0 also replaces the code setLanguage() has stored.
    m_language = QLocale::AnyLanguage;
    storeSetting(LanguageKey, 0);
    // Bindings on the property must see the automatic choice.
    if (changed)
        emit languageChanged();
}

void AppController::setFirstTime(bool newValue)
{
    if (m_firstTime == newValue)
        return;
    m_firstTime = newValue;
    storeSetting(FirstTimeKey, newValue ? QString() : FirstRunDone);
    emit firstTimeChanged();
}

void AppController::clearCache()
{
    if (CachedNetFactory* factory = CachedNetFactory::instance())
        factory->clearCache();
}

#pragma once

#include "store/NetController.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QCoreApplication;
class QQmlEngine;
class QSettings;
class QTranslator;

// Application-wide settings for the screens: the interface language (translations and the
// right-to-left flag that follow it), the first-run flag and clearing the network cache.
// Persisted in the native per-user settings store under "language" and "first_time".
// GUI thread only.
class AppController : public QObject
{
    Q_OBJECT
    // 0 (AnyLanguage): the system's language is adopted.
    Q_PROPERTY(QLocale::Language language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool isRtl READ isRtl NOTIFY isRtlChanged)
    Q_PROPERTY(bool firstTime READ firstTime NOTIFY firstTimeChanged)

public:
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // Hands every instance the application and the engine to retranslate; call once, before
    // the root QML file is loaded. Also makes the translation resources available.
    static void initial(QCoreApplication* application, QQmlEngine* engine);

    QLocale::Language language() const { return m_language; }
    // Applies the language and its translations; applying the same one again reloads them.
    void setLanguage(QLocale::Language language);
    bool isRtl() const { return m_isRtl; }
    bool firstTime() const { return m_firstTime; }

    // Applies the first system language that is known and stores the automatic choice (0).
    Q_INVOKABLE void setLanguageAdoptedToSystem();
    Q_INVOKABLE void setFirstTime(bool newValue);
    Q_INVOKABLE void clearCache();

signals:
    void languageChanged();
    void isRtlChanged();
    void firstTimeChanged();

private:
    struct LanguageInfo
    {
        bool rtl = false;
        QStringList translationFiles;
        bool available = false;
    };

    static bool checkInitialised();
    static void retranslate();
    void setRtl(bool rtl);
    void uninstallTranslators();
    void storeSetting(const QString& key, const QVariant& value);

    static QCoreApplication* s_application;
    static QPointer<QQmlEngine> s_engine; // the engine may go before a controller that outlives it
    static bool s_initialised;

    const QHash<QLocale::Language, LanguageInfo> m_languages;
    QList<QTranslator*> m_translators; // children of this, installed in the application
    QLocale::Language m_language = QLocale::English;
    bool m_isRtl = false;
    bool m_firstTime = true;
    NetController m_netController;
};

#pragma once

#include <QString>

// Keeps the sign-in token out of the plain settings store: in the system keychain
// (Secret Service) when one answers, otherwise in a file of the data directory that only
// the user can read. The environment variable LUMELO_TOKEN_STORE=file selects the file
// without touching D-Bus (headless machines, tests).
// GUI thread only (keychain jobs report through its event loop).
class TokenStore
{
public:
    enum class Backend { Automatic, File };

    explicit TokenStore(Backend backend = backendFromEnvironment());

    static Backend backendFromEnvironment();
    // "token" in the data directory.
    static QString filePath();

    // The stored token, empty when there is none. The first keychain read waits for the
    // keychain (a few seconds at most); later reads answer from what this object wrote.
    QString load();
    // An empty token removes the stored one.
    void save(const QString& token);
    // Removes the token from the keychain and from the file.
    void remove();

    bool usesKeychain() const { return m_useKeychain; }

private:
    bool keychainReachable() const;
    void fallBackToFile(const QString& reason);
    QString readKeychain(bool& ok);
    void writeKeychain(const QString& token);
    void deleteKeychain();
    static QString readFile();
    static bool writeFile(const QString& token);
    static void removeFile();

    bool m_useKeychain = false;
    bool m_probed = false;      // whether the keychain's availability was checked
    bool m_cacheValid = false;  // m_cache mirrors the keychain entry
    QString m_cache;
};

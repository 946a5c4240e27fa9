// Gives the process a home and configuration folders of its own under the
// temporary directory, so that what Qt and the runtime keep per user (the
// file dialog's history, the registry store, font caches) never reads or
// writes the real ones. Call before the application object exists.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace tarn {

inline std::unique_ptr<QTemporaryDir> UsePrivateHome() {
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tarn-home-XXXXXX");
    if (!home->isValid()) return home;
    const struct { const char* variable; const char* folder; } places[] = {
        {"HOME", ""}, {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"}, {"XDG_STATE_HOME", ".local/state"}, {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& p : places) {
        QString path = home->filePath(p.folder);
        QDir().mkpath(path);
        setenv(p.variable, QFile::encodeName(QDir::cleanPath(path)).constData(), 1);
    }
    // Qt wants the runtime folder to be the user's alone.
    QFile::setPermissions(home->filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return home;
}

} // namespace tarn

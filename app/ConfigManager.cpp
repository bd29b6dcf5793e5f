/*
 * Creates the configuration objects from the device folder and the engine's process number and
 * hands out plain pointers to them, which stay owned here. A repeated Load or LoadRuntimeConfig
 * destroys the objects it replaces, so pointers taken earlier must not be used after it. Before
 * the first load the getters return null.
 */
#include "app/ConfigManager.h"

#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "app/UiConfig.h"

ConfigManager* ConfigManager::GetInstance()
{
    static ConfigManager instance;
    return &instance;
}

ConfigManager::ConfigManager() = default;

ConfigManager::~ConfigManager()
{
    foundation.reset();
    ui.reset();
    runtime.reset();
}

bool ConfigManager::Load()
{
    const QString dir = GetDeviceDir();
    foundation = std::make_unique<FoundationConfig>(QStringLiteral("%1/%2").arg(dir, kConfigFile));
    // Without a device name there is no device folder to seed.
    ui = std::make_unique<UiConfig>(QStringLiteral("%1/%2").arg(dir, kUiConfigFile),
                                    !g_ovmName.isEmpty());
    unreadableFile.clear();
    if (!ui->Load()) {
        unreadableFile = ui->Path();
        return false;
    }
    if (!foundation->Load()) {
        unreadableFile = foundation->Path();
        return false;
    }
    return true;
}

bool ConfigManager::LoadRuntimeConfig(int enginePid)
{
    // Loaded before the lock is taken, so that a getter neither waits for the file nor sees a
    // half-loaded object. The object is kept even when loading failed.
    auto config = std::make_unique<FoundationRuntimeConfig>(GetRunningPidFile(enginePid));
    const bool loaded = config->Load();
    QMutexLocker lock(&runtimeMutex);
    runtime = std::move(config);
    return loaded;
}

FoundationConfig* ConfigManager::GetFoundationConfig() const
{
    return foundation.get();
}

UiConfig* ConfigManager::GetUiConfig() const
{
    return ui.get();
}

FoundationRuntimeConfig* ConfigManager::GetFoundationRuntimeConfig() const
{
    QMutexLocker lock(&runtimeMutex);
    return runtime.get();
}

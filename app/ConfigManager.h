// Process-wide holder of the three configuration files of the current device.
// Loaded on the GUI thread at start-up; the run file is added by the engine
// status thread once the engine runs. The held objects are safe on any thread.
#pragma once

#include <QMutex>
#include <QString>

#include <memory>

class FoundationConfig;
class FoundationRuntimeConfig;
class UiConfig;

class ConfigManager {
public:
    static constexpr char kConfigFile[] = "config.ini";
    static constexpr char kUiConfigFile[] = "marlek-settings.cfg";

    static ConfigManager* GetInstance();

    ConfigManager();
    ~ConfigManager();

    // "marlek-settings.cfg" first, then "config.ini" (only when the first loaded).
    bool Load();
    // The file that the last Load could not read or parse; empty when it loaded.
    QString GetUnreadableFile() const { return unreadableFile; }
    bool LoadRuntimeConfig(int enginePid);

    FoundationConfig* GetFoundationConfig() const;
    UiConfig* GetUiConfig() const;
    FoundationRuntimeConfig* GetFoundationRuntimeConfig() const;

private:
    std::unique_ptr<FoundationConfig> foundation;
    std::unique_ptr<UiConfig> ui;
    QString unreadableFile;
    mutable QMutex runtimeMutex;  // guards runtime, set on the status thread
    std::unique_ptr<FoundationRuntimeConfig> runtime;
};

// Settings files at start-up and close, on the same disk as the temporary folder:
//   devcfg  LoadSettings and SaveAndCloseSettings on a first run (no program.ini) and on a
//           later run (program.ini as the first run left it)
//   modsetup loadini and saveini on setting.ini as a previous close left it
// Each figure is the median of ROUNDS rounds (default 15), in milliseconds.
#include "SettingsForms.h"
#include "untIni.h"
#include "vbini.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct DevcfgRun {
    double load = 0;
    double close = 0;
};

DevcfgRun devcfgRun(const QString& folder) {
    auto form = fixture::mainForm();
    auto upgrade = fixture::upgradeForm();
    devcfg::ToolSettings settings;
    DevcfgRun run;
    run.load = elapsedMs([&] { devcfg::LoadSettings(settings, folder, form.get()); });
    devcfg::LoadUpgradeFields(settings, upgrade.get());
    run.close =
        elapsedMs([&] { devcfg::SaveAndCloseSettings(settings, form.get(), upgrade.get()); });
    return run;
}

void printRow(const char* what, const std::vector<double>& times) {
    std::printf("%-40s %8.3f ms\n", what, median(times));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir keys;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(keys.path()));

    std::vector<double> firstLoad, firstClose, laterLoad, laterClose, modLoad, modSave;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        const DevcfgRun first = devcfgRun(folder.path());
        const DevcfgRun later = devcfgRun(folder.path());
        firstLoad.push_back(first.load);
        firstClose.push_back(first.close);
        laterLoad.push_back(later.load);
        laterClose.push_back(later.close);

        modsetup::SettingFile setting = modsetup::SettingFile::inDirectory(folder.path());
        modsetup::SavedSettings saved;
        saved.texts.fill(QStringLiteral("1234"));
        modsetup::saveini(setting, saved);
        modsetup::LoadedSettings loaded;
        modLoad.push_back(elapsedMs([&] { loaded = modsetup::loadini(setting); }));
        modSave.push_back(elapsedMs([&] { modsetup::saveini(setting, saved); }));
    }
    std::printf("medians of %d rounds in %s\n", rounds, qPrintable(QDir::tempPath()));
    printRow("devcfg LoadSettings, first run", firstLoad);
    printRow("devcfg SaveAndCloseSettings, first run", firstClose);
    printRow("devcfg LoadSettings, later run", laterLoad);
    printRow("devcfg SaveAndCloseSettings, later run", laterClose);
    printRow("modsetup loadini", modLoad);
    printRow("modsetup saveini", modSave);
    return 0;
}

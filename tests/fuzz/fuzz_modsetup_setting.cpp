// modsetup's setting.ini as found beside the program: loaded as at start-up, saved back as
// the window does on closing, and loaded again, which must give the same texts and
// choices (a lone line-break character inside a clear value comes back as a space; a
// sealed password keeps it). Sealed passwords use
// a key in a temporary configuration folder.
#include "FuzzBytes.h"
#include "LineBreaks.h"

#include <Module_Lang.h>
#include <SecretBox.h>
#include <vbini.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString settingPath;

modsetup::SavedSettings asSaved(const modsetup::LoadedSettings& loaded) {
    modsetup::SavedSettings saved;
    for (int box = 0; box < modsetup::TextsetsCount; ++box)
        saved.texts[box] = loaded.texts[box].value_or(QString());
    saved.workMode = loaded.workMode;
    saved.comset = loaded.comset;
    saved.langIndex = loaded.langIndex.value_or(modsetup::EnglishIndex);
    saved.workFlag = loaded.workFlag;
    saved.deviceId = loaded.deviceId;
    return saved;
}

bool sameTexts(const modsetup::LoadedSettings& a, const modsetup::LoadedSettings& b) {
    for (int box = 0; box < modsetup::TextsetsCount; ++box) {
        if (fuzz::lineBreaksAsSpaces(a.texts[box].value_or(QString())) !=
            fuzz::lineBreaksAsSpaces(b.texts[box].value_or(QString())))
            return false;
    }
    return a.workMode == b.workMode && a.comset == b.comset && a.workFlag == b.workFlag &&
           fuzz::lineBreaksAsSpaces(a.deviceId) == b.deviceId;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    if (!platform::SecretBox().seal(QStringLiteral("583926")))
        qFatal("cannot create the user's key");
    settingPath = dir.filePath(QString::fromLatin1(modsetup::SettingFileName));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    QFile file(settingPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(settingPath));
    file.write(input.rest());
    file.close();

    modsetup::SettingFile setting(settingPath);
    const modsetup::LoadedSettings loaded = modsetup::loadini(setting);
    modsetup::saveini(setting, asSaved(loaded));
    if (!sameTexts(loaded, modsetup::loadini(setting)))
        qFatal("setting.ini reads otherwise after it was saved");
    return 0;
}

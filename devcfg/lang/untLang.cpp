#include "untLang.h"

#include "QRVLang.h"

#include <QDir>

#include <cstdio>
#include <memory>

namespace devcfg {

namespace {

constexpr char LangFileName[] = "lang.txt";

std::unique_ptr<TQRVLangList>& LangListSlot() {
    static std::unique_ptr<TQRVLangList> list;
    return list;
}

std::unique_ptr<TQRVLangList> NewBuiltInList() {
    auto list = std::make_unique<TQRVLangList>();
    LoadBuiltInTexts(*list);
    return list;
}

// The list in use; before InitLanguage (and after FreeLanguage) one with the built-in table.
TQRVLangList& LangList() {
    auto& list = LangListSlot();
    if (!list)
        list = NewBuiltInList();
    return *list;
}

} // namespace

void InitLanguage(const QString& programDir) {
    auto list = NewBuiltInList();
    const QString path = QDir(programDir).filePath(QString::fromLatin1(LangFileName));
    if (const FileResult loaded = list->LoadFromFile(path); !loaded.ok()) {
        const QString message = QStringLiteral("devcfg: could not write %1 (%2); using the "
                                               "built-in texts\n")
                                    .arg(QDir::toNativeSeparators(path), loaded.reason());
        std::fputs(message.toLocal8Bit().constData(), stderr);
    }
    LangListSlot() = std::move(list);
}

QString GetLangText(const QString& key) {
    return LangList().GetText(key);
}

void FreeLanguage() {
    LangListSlot().reset();
}

bool IsChinese() {
    return LangList().IsChinese;
}

void SetIsChinese(bool chinese) {
    LangList().IsChinese = chinese;
}

} // namespace devcfg

#include "untLang.h"

#include "Desktop.h"
#include "QRVLang.h"
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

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
    const FileResult loaded = list->LoadFromFile(path);
    LangListSlot() = std::move(list);
    if (!loaded.ok() && QCoreApplication::instance()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [path, reason = loaded.reason()] {
            ReportFileNotWritten(nullptr, path, reason, false);
        });
    }
}

namespace {

// The text of key; one from a lang.txt without the places still shows them after it.
QString TextWithPlaces(const QString& key, const QString& places) {
    const QString text = GetLangText(key);
    return text.contains(QLatin1String("%1")) ? text : text + QStringLiteral(": ") + places;
}

// A message box, or standard error only while the program is being stopped.
void ShowFileMessage(QWidget* parent, const QString& text) {
    std::fprintf(stderr, "devcfg: %s\n", qPrintable(text));
    if (!platform::quitRequested())
        platform::desktop().showMessage(parent, QGuiApplication::applicationDisplayName(), text);
}

} // namespace

void ReportFileNotWritten(QWidget* parent, const QString& path, const QString& reason,
                          bool keptOld) {
    const QString key = keptOld ? QStringLiteral("lang_Msg_FileNotSaved")
                                : QStringLiteral("lang_Msg_FileNotWritten");
    ShowFileMessage(
        parent,
        TextWithPlaces(key, QStringLiteral("%1 (%2)")).arg(QDir::toNativeSeparators(path), reason));
}

void ReportFileNotCopied(QWidget* window, const QString& path, const QString& folder,
                         const QString& reason) {
    QTimer::singleShot(0, window, [window, path, folder, reason] {
        const QString text =
            TextWithPlaces(QStringLiteral("lang_Msg_FileNotCopied"), QStringLiteral("%1, %2 (%3)"))
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder), reason);
        ShowFileMessage(window, text);
    });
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

#include "untLang.h"

#include "BuiltInTexts.h"
#include "QRVLang.h"

namespace devcfg {

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

void LoadBuiltInTexts(TQRVLangList& list) {
    for (const BuiltInText& text : BuiltInTexts)
        list.AddText(fromView(text.key), fromView(text.chinese), fromView(text.english));
}

} // namespace devcfg

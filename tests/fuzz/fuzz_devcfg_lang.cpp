// devcfg's lang.txt as read from disk: the entries taken in, then looked up by key, by
// Chinese and by English text in both languages, as the captions are.
#include "FuzzBytes.h"

#include <QRVLang.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    devcfg::TQRVLangList list;
    list.AddText(QStringLiteral("lang_Hint_ACK"), QStringLiteral("操作成功"),
                 QStringLiteral("Succeed"));
    list.ReadLangBytes(input.rest());
    for (const bool chinese : {true, false}) {
        list.IsChinese = chinese;
        for (qsizetype i = 0; i < list.FileKeys.size() && i < 64; ++i) {
            list.GetText(list.FileKeys[i]);
            list.GetText(list.FileChinese[i]);
            devcfg::EncodeLineBreaks(list.GetText(list.FileEnglish[i]));
        }
        list.GetText(QStringLiteral("lang_Hint_ACK"));
    }
    return 0;
}

// modsetup's lang.txt: the rows taken from the file's bytes and every key looked up in
// both languages.
#include "FuzzBytes.h"

#include <Module_Lang.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    modsetup::LangTable table = modsetup::LangTable::parse(input.rest());
    for (const int language : {modsetup::ChineseIndex, modsetup::EnglishIndex}) {
        table.setLangIndex(language);
        for (qsizetype i = 0; i < table.rows().size() && i < 64; ++i)
            table.getlang(table.rows()[i].key);
        table.getlang(QStringLiteral("lang_search_lan"));
    }
    return 0;
}

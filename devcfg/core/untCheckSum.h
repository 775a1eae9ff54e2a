// The one checksum of the module protocol: the low 8 bits of a byte sum.
#pragma once

#include <QtGlobal>

namespace devcfg {

quint8 ByteCheckSum(const quint8* data, int count);

} // namespace devcfg

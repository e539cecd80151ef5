#include "SymbolInfo.h"

#include "JsonRead.h"
#include "Protocol.h"
#include "ShownText.h"
#include "SymbolName.h"

SymbolInfo SymbolInfo::fromJson(const QJsonObject& object)
{
    using namespace JsonRead;
    namespace K = Protocol::Key;
    SymbolInfo s;
    // Texts shown in the symbol dialogs: capped as every shown server text.
    s.path = ShownText::capped(toString(object.value(K::Path)));
    s.name = toString(object.value(K::Symbol));
    // An absurd name reads as empty, which the symbol store skips.
    if (!SymbolName::isAcceptable(s.name))
        s.name.clear();
    s.description = ShownText::capped(toString(object.value(K::Description)));
    s.digits = toInt(object.value(K::Digits));
    s.contractSize = toDouble(object.value(K::SymbolContractSize));
    s.volumeMin = toInt64(object.value(K::MinVolume));
    s.volumeMax = toInt64(object.value(K::MaxVolume));
    s.volumeStep = toInt64(object.value(K::StepVolume));
    return s;
}

bool SymbolInfo::operator==(const SymbolInfo& o) const
{
    return name == o.name && path == o.path && digits == o.digits && description == o.description
           && contractSize == o.contractSize && volumeMin == o.volumeMin && volumeMax == o.volumeMax
           && volumeStep == o.volumeStep;
}

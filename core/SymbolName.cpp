/*
 * Checks a symbol name read from the server: refuses an empty or overlong name and any control,
 * format, line or paragraph separator or noncharacter.
 */
#include "SymbolName.h"

namespace SymbolName {

bool isAcceptable(const QString& name)
{
    if (name.isEmpty() || name.size() > MaxLength)
        return false;
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph || c.isNonCharacter())
            return false;
    }
    return true;
}

} // namespace SymbolName

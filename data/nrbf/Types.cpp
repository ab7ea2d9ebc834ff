/*
 * Checks a raw type code against the primitive types and turns a type into its name for text;
 * neither function keeps state or throws.
 */
#include "data/nrbf/Types.h"

namespace loghaul::nrbf {

bool isPrimitiveType(std::uint8_t code) {
    // The gap at 4 splits the range, and 17 and 18 (Null, String) fail although they have
    // enumerators: 16 passes, 4 and 17 do not.
    return (code >= 1 && code <= 3) || (code >= 5 && code <= 16);
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view primitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
        // None and a value with no enumerator, such as a cast 4, both end here, so the name alone
        // cannot tell them apart.
        default:
            return "None";
    }
}

}  // namespace loghaul::nrbf

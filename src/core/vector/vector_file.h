#pragma once
// Object files (".iev"): the objects of a vector layer, in z-order.
//
// Layout, little-endian throughout:
//   header   "QIEV" (4 bytes), uint16 version (1), uint16 0, uint32 object count
//   objects  each a uint32 body length followed by the body:
//            uint8 kind, int32 identifier, uint8 style set,
//            uint32 pen colour, uint32 brush colour (COLORREF), int32 pen width,
//            uint8 pen style, uint8 brush style, uint8 begin shape, uint8 end shape,
//            float64 text angle, uint8 alignment, uint8 ruler units,
//            int32 font height, uint8 font flags (bold 1, italic 2, underline 4,
//            strike-out 8), uint16 byte length + UTF-8 font family,
//            uint32 point count + that many (float64 x, float64 y),
//            uint32 byte length + UTF-8 text
//   the file ends right after the last object.
//
// A file is outside input: reading checks every field (magic, version,
// counts and lengths against the bytes there, enumerations in range,
// finite coordinates within reach, valid UTF-8, the body used exactly,
// nothing after the last object) and gives either every object or none.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "files/safe_write.h"
#include "vector/vector_layer.h"

namespace q24::vect {

inline constexpr uint16_t ObjectFileVersion = 1;
// Limits a file is held to before anything is allocated for it.
inline constexpr qint64 MaxObjectFileBytes = 256LL << 20;
inline constexpr uint32_t MaxFileObjects = 1u << 20;
inline constexpr uint32_t MaxFileTextBytes = 1u << 20;
inline constexpr uint16_t MaxFontFamilyBytes = 256;

// The objects of an object file's bytes; nothing (with the reason) when
// any part of it is wrong.
std::optional<std::vector<Object>> readObjects(QByteArrayView bytes, QString* reason = nullptr);
QByteArray writeObjects(std::span<const Object> objects);

std::optional<std::vector<Object>> loadObjectFile(const QString& path, QString* reason = nullptr);
// Through the program's safe write: the old file stays unless the new one
// was written whole.
WriteStatus saveObjectFile(const QString& path, std::span<const Object> objects);

}  // namespace q24::vect

#pragma once

#include "fileops/TrashCan.h"
#include "resources/UnnumberedTexts.h"

#include <QString>

// The words for a failure of the trash: the message names the item, then says why.
namespace TrashText {

QString reason(const TrashCan::Result& result);
// Text `textId` with the item for its "%1", then the reason.
QString message(Txt::Id textId, const QString& item, const TrashCan::Result& result);

}  // namespace TrashText

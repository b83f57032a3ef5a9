#include "fileops/TrashText.h"

#include "fileops/FailureText.h"

namespace TrashText {

QString reason(const TrashCan::Result& result)
{
    switch (result.problem) {
    case TrashCan::Problem::NoTrash: return Txt::text(Txt::ReasonNoTrash);
    case TrashCan::Problem::UnsafeTrash: return Txt::text(Txt::ReasonUnsafeTrash);
    case TrashCan::Problem::InTrash: return Txt::text(Txt::ReasonInTrash);
    case TrashCan::Problem::Changed: return Txt::text(Txt::ReasonTrashChanged);
    case TrashCan::Problem::FileSystem:
    case TrashCan::Problem::None: break;
    }
    return FailureText::reason(result.error);
}

QString message(Txt::Id textId, const QString& item, const TrashCan::Result& result)
{
    return Txt::text(textId).arg(item) + reason(result);
}

}  // namespace TrashText

#include "fileops/UndoHistory.h"

void UndoHistory::record(std::unique_ptr<UndoStep> step)
{
    if (!step)
        return;
    m_steps.push_back(std::move(step));
    while (m_steps.size() > static_cast<size_t>(Depth))
        m_steps.pop_front();
}

std::unique_ptr<UndoStep> UndoHistory::takeLast()
{
    if (m_steps.empty())
        return nullptr;
    std::unique_ptr<UndoStep> step = std::move(m_steps.back());
    m_steps.pop_back();
    return step;
}

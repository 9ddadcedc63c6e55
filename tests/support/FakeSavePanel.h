#pragma once

#include "SavePanel.h"

#include <QList>

namespace qm::test {

// Holds each request until the test answers it.
class FakeSavePanel final : public SavePanel {
public:
    void run(const SavePanelRequest &request, Completion completion) override
    {
        requests.append(request);
        pending = std::move(completion);
    }

    // Answers the open request (a path, or none for Cancel).
    void answer(const std::optional<QString> &path)
    {
        Completion completion = std::move(pending);
        pending = nullptr;
        if (completion)
            completion(path);
    }

    QList<SavePanelRequest> requests;
    Completion pending;
};

} // namespace qm::test

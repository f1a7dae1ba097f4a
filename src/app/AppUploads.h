#pragma once
// The application's uploads: the upload engine behind the delegate's
// UploadService. Main thread.
#include "AppNeighbours.h"

class EngineUploadService : public UploadService {
public:
    // Obtains the engine for the passport, cancels its running requests,
    // ends it and marks every stored upload stopped, so that uploads resume
    // only when they are started again.
    void stopUploads(const QString& passport) override;
};

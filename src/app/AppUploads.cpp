/*
 * Cancelling goes through the passport's shared operation, so it comes before that operation is
 * ended; the stored statuses are changed last.
 */
#include "AppUploads.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"

void EngineUploadService::stopUploads(const QString& passport)
{
    PostMediaOperation::sharedPostMediaOperationWithPassport(passport)->cancelCurrentRequest();
    PostMediaOperation::endPostMediaOperation();
    PostFileManager::changeAllPostStatusForStop();
}

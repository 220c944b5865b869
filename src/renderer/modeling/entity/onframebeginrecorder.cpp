#include "renderer/modeling/entity/onframebeginrecorder.h"

#include "renderer/modeling/entity/beginrecords.h"
#include "renderer/modeling/entity/entity.h"

namespace renderer
{

struct OnFrameBeginRecorder::Impl
{
    BeginRecords m_records;
};

OnFrameBeginRecorder::OnFrameBeginRecorder()
  : impl(new Impl())
{
}

OnFrameBeginRecorder::~OnFrameBeginRecorder()
{
    delete impl;
}

void OnFrameBeginRecorder::record(Entity* entity, const BaseGroup* parent)
{
    impl->m_records.record(entity, parent);
}

void OnFrameBeginRecorder::on_frame_end(const Project& project)
{
    impl->m_records.end_all(
        [&project](Entity& entity, const BaseGroup* parent)
        {
            entity.on_frame_end(project, parent);
        });
}

}   // namespace renderer

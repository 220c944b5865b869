#include "renderer/modeling/entity/onrenderbeginrecorder.h"

#include "renderer/modeling/entity/beginrecords.h"
#include "renderer/modeling/entity/entity.h"

namespace renderer
{

struct OnRenderBeginRecorder::Impl
{
    BeginRecords m_records;
};

OnRenderBeginRecorder::OnRenderBeginRecorder()
  : impl(new Impl())
{
}

OnRenderBeginRecorder::~OnRenderBeginRecorder()
{
    delete impl;
}

void OnRenderBeginRecorder::record(Entity* entity, const BaseGroup* parent)
{
    impl->m_records.record(entity, parent);
}

void OnRenderBeginRecorder::on_render_end(const Project& project)
{
    impl->m_records.end_all(
        [&project](Entity& entity, const BaseGroup* parent)
        {
            entity.on_render_end(project, parent);
        });
}

}   // namespace renderer

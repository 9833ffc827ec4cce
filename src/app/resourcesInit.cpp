#include <QtGlobal>
#include <QDir>

// Resources live in the static program library; they have to be pulled in by
// name, or the linker drops them.
void tarvoInitResources()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(language);
    Q_INIT_RESOURCE(panel);
}

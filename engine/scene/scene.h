// engine/scene — scene and prefab files, the scene list, scene loading (also in the background),
// surviving objects, resources by name, run-time instances and copies. File formats:
// content/README.md.
#pragma once

#include "engine/scene/async_load.h"      // AsyncLoad: progress and completion of a background load
#include "engine/scene/content_files.h"   // ContentFiles: files below the content folder, safe names
#include "engine/scene/instantiate.h"     // instantiate: prefab instances and copies of hierarchies
#include "engine/scene/layer_table.h"     // LayerTable, Layers: named layers
#include "engine/scene/load_error.h"      // LoadError: file, object path, field, message
#include "engine/scene/prefab.h"          // Prefab: a resource holding one checked hierarchy
#include "engine/scene/resource_store.h"  // ResourceStore, Resources: resources by name
#include "engine/scene/scene_builder.h"   // SceneBuilder: a description into objects, all or nothing
#include "engine/scene/scene_desc.h"      // SceneDesc: the plain description of a file
#include "engine/scene/scene_manager.h"   // SceneManager, Scenes: the scene list and loading
#include "engine/scene/scene_parser.h"    // SceneParser: files into descriptions (any thread)
#include "engine/scene/scene_writer.h"    // SceneWriter: objects back into the file form

// The editor's side of the stand-in, as far as the package's editor-only code asks it: whether an
// object is a project asset. Compiled into the stand-in UnityEngine.dll; the engine ships it apart.
using System.Collections.Generic;

namespace UnityEditor
{
    public static class EditorUtility
    {
        // Objects that a test marked as loaded from the project (Engine.MarkAsProjectAsset).
        internal static readonly HashSet<UnityEngine.Object> persistent = new HashSet<UnityEngine.Object>();

        public static bool IsPersistent(UnityEngine.Object target) { return target != null && persistent.Contains(target); }
    }
}

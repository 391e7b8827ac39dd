// HDRP's per-camera history (TAA, exposure, volumetric and SSR history) is freed for every camera that
// is not active and enabled in a frame, unless its HDAdditionalCameraData keeps it persistent: a paused
// map camera keeps it while paused. HDRP is reached by name only, so the package does not depend on it.
using System;
using System.Linq.Expressions;
using System.Reflection;
using UnityEngine;

namespace Orvik
{
    internal static class OrvikCameraHistory
    {
        const string DataTypeName = "UnityEngine.Rendering.HighDefinition.HDAdditionalCameraData, Unity.RenderPipelines.HighDefinition.Runtime";
        const string MemberName = "hasPersistentHistory";

        // Resolved once: HDRP's settings type (null without HDRP) and typed accessors of its member,
        // so that a pause allocates nothing (null when this HDRP has no such member).
        static bool resolved;
        static Type dataType;
        static Func<Component, bool> read;
        static Action<Component, bool> write;

        /// <summary>False for a camera whose history a pause would throw away: an HDRP without the setting.</summary>
        public static bool MayPause(Camera camera)
        {
            Resolve();
            return dataType == null || read != null || camera.GetComponent(dataType) == null;
        }

        /// <summary>Keeps the camera's history while it is off; true when there was a setting to change.</summary>
        public static bool Hold(Camera camera, out bool had)
        {
            had = false;
            Component data = DataOf(camera);
            if (data == null) return false;
            had = read(data);
            if (!had) write(data, true);
            return true;
        }

        /// <summary>Gives the camera's setting back.</summary>
        public static void Release(Camera camera, bool had)
        {
            Component data = DataOf(camera);
            if (data != null) write(data, had);
        }

        static Component DataOf(Camera camera)
        {
            Resolve();
            return dataType != null && read != null ? camera.GetComponent(dataType) : null;
        }

        static void Resolve()
        {
            if (resolved) return;
            resolved = true;
            dataType = Type.GetType(DataTypeName, false);
            if (dataType == null || !typeof(Component).IsAssignableFrom(dataType)) return;
            // A public field in HDRP 12 to 16, a property in later versions: either reads as a member.
            MemberInfo[] members = dataType.GetMember(MemberName, MemberTypes.Field | MemberTypes.Property, BindingFlags.Instance | BindingFlags.Public);
            if (members.Length == 0) return;
            Type memberType = members[0] is FieldInfo ? ((FieldInfo)members[0]).FieldType : ((PropertyInfo)members[0]).PropertyType;
            if (memberType != typeof(bool)) return;
            try
            {
                ParameterExpression component = Expression.Parameter(typeof(Component), "data");
                ParameterExpression value = Expression.Parameter(typeof(bool), "value");
                MemberExpression member = Expression.PropertyOrField(Expression.Convert(component, dataType), MemberName);
                read = Expression.Lambda<Func<Component, bool>>(member, component).Compile();
                write = Expression.Lambda<Action<Component, bool>>(Expression.Assign(member, value), component, value).Compile();
            }
            catch (Exception e)
            {
                read = null;
                write = null;
                Debug.LogWarning("Orvik: HDRP's " + MemberName + " could not be reached (" + e.Message + "); Render Map Only When Shown leaves HDRP cameras on, so that they keep their history.");
            }
        }
    }
}

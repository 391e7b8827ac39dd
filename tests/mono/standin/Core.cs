// The engine stand-in's core types (objects and Unity's null rule, attributes, maths, logging, the
// application and its platform), compiled into UnityEngine.dll so the package builds and runs under Mono.
using System;
using System.Collections.Generic;

namespace UnityEngine
{
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute { }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class TooltipAttribute : Attribute
    {
        public TooltipAttribute(string tooltip) { }
    }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HeaderAttribute : Attribute
    {
        public HeaderAttribute(string header) { }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class AddComponentMenu : Attribute
    {
        public AddComponentMenu(string menuName) { }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class DisallowMultipleComponent : Attribute { }

    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequireComponent : Attribute
    {
        public readonly Type m_Type0;
        public RequireComponent(Type requiredComponent) { m_Type0 = requiredComponent; }
    }

    public enum RuntimeInitializeLoadType { AfterSceneLoad, BeforeSceneLoad, AfterAssembliesLoaded, BeforeSplashScreen, SubsystemRegistration }

    [AttributeUsage(AttributeTargets.Method)]
    public sealed class RuntimeInitializeOnLoadMethodAttribute : Attribute
    {
        public RuntimeInitializeOnLoadMethodAttribute() { }
        public RuntimeInitializeOnLoadMethodAttribute(RuntimeInitializeLoadType loadType) { LoadType = loadType; }
        public RuntimeInitializeLoadType LoadType { get; private set; }
    }

    public struct Vector2
    {
        public float x, y;
        public Vector2(float x, float y) { this.x = x; this.y = y; }
        public override string ToString() { return "(" + x + ", " + y + ")"; }
    }

    public struct Vector3
    {
        public float x, y, z;
        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0f); }
        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    }

    public struct Vector4
    {
        public float x, y, z, w;
        public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
    }

    public struct Quaternion
    {
        public Vector3 euler;
        public static Quaternion Euler(float x, float y, float z) { return new Quaternion { euler = new Vector3(x, y, z) }; }
    }

    public enum Space { World = 0, Self = 1 }

    public struct Vector2Int
    {
        public int x, y;
        public Vector2Int(int x, int y) { this.x = x; this.y = y; }
    }

    public struct Ray
    {
        public Vector3 origin, direction;
        public Ray(Vector3 origin, Vector3 direction) { this.origin = origin; this.direction = direction; }
    }

    public struct Rect
    {
        public float x, y, width, height;
        public Rect(float x, float y, float width, float height)
        {
            this.x = x; this.y = y; this.width = width; this.height = height;
        }
        public float xMin { get { return x; } }
        public float yMin { get { return y; } }
        public float xMax { get { return x + width; } }
        public float yMax { get { return y + height; } }
        public static bool operator ==(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
        public static bool operator !=(Rect a, Rect b) { return !(a == b); }
        public override bool Equals(object other) { return other is Rect && this == (Rect)other; }
        public override int GetHashCode() { return x.GetHashCode() ^ y.GetHashCode() ^ width.GetHashCode() ^ height.GetHashCode(); }
    }

    [Flags]
    public enum HideFlags { None = 0, HideInHierarchy = 1, HideInInspector = 2, DontSaveInEditor = 4, NotEditable = 8, DontSaveInBuild = 16, DontUnloadUnusedAsset = 32, DontSave = 52, HideAndDontSave = 61 }

    // Unity's null rule: a destroyed object compares equal to null and tests false, although the C#
    // reference is still there. The component relies on it to notice a texture the game destroyed.
    public class Object
    {
        bool destroyed;
        public string name { get; set; }
        public HideFlags hideFlags { get; set; }

        public static void Destroy(Object target)
        {
            if (ReferenceEquals(target, null) || target.destroyed) return;
            target.destroyed = true;
            target.OnDestroyedByEngine();
        }

        public static void DestroyImmediate(Object target) { Destroy(target); }

        internal virtual void OnDestroyedByEngine() { }

        static bool IsNull(Object o) { return ReferenceEquals(o, null) || o.destroyed; }
        public static bool operator ==(Object a, Object b)
        {
            if (IsNull(a) || IsNull(b)) return IsNull(a) && IsNull(b);
            return ReferenceEquals(a, b);
        }
        public static bool operator !=(Object a, Object b) { return !(a == b); }
        public static implicit operator bool(Object o) { return !IsNull(o); }
        public override bool Equals(object other) { return this == (other as Object); }
        public override int GetHashCode() { return base.GetHashCode(); }
    }

    public enum RuntimePlatform { OSXEditor = 0, OSXPlayer = 1, WindowsPlayer = 2, WindowsEditor = 7, LinuxPlayer = 13, LinuxEditor = 16 }

    public static class Application
    {
        public static RuntimePlatform platform { get; internal set; }
        public static bool isPlaying { get; internal set; }
        public static bool isEditor { get { return platform == RuntimePlatform.WindowsEditor || platform == RuntimePlatform.OSXEditor || platform == RuntimePlatform.LinuxEditor; } }
        public static bool runInBackground { get; set; }
        public static event Action quitting;
        internal static void RaiseQuitting() { if (quitting != null) quitting(); }
        internal static int QuittingSubscribers { get { return quitting == null ? 0 : quitting.GetInvocationList().Length; } }
    }

    public static class Time
    {
        public static int frameCount { get; internal set; }
        public static float realtimeSinceStartup { get; internal set; }
    }

    public static class Debug
    {
        internal static readonly List<string> logs = new List<string>();
        internal static readonly List<string> warnings = new List<string>();
        internal static readonly List<Exception> exceptions = new List<Exception>();
        public static void Log(object message) { logs.Add(message.ToString()); }
        public static void Log(object message, Object context) { Log(message); }
        public static void LogWarning(object message) { warnings.Add(message.ToString()); }
        public static void LogWarning(object message, Object context) { LogWarning(message); }
        public static void LogException(Exception exception) { exceptions.Add(exception); }
        public static void LogException(Exception exception, Object context) { LogException(exception); }
    }

    // The immediate-mode GUI as far as the sample draws with it: a label, and the key events that
    // reach OnGUI (none arrive in the stand-in; the engine never calls OnGUI here).
    public enum EventType { MouseDown = 0, MouseUp = 1, MouseMove = 2, KeyDown = 4, KeyUp = 5, Repaint = 7, Layout = 8 }
    public enum KeyCode { None = 0, F9 = 290 }

    public sealed class Event
    {
        public static Event current { get; set; }
        public EventType type { get; set; }
        public KeyCode keyCode { get; set; }
    }

    public static class GUI
    {
        public static void Label(Rect position, string text) { }
    }
}

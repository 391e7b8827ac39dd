// The engine stand-in's rendering types: textures with fake native pointers, cameras, command buffers,
// the plugin event queue and the scriptable pipeline's callbacks, as far as the package uses them.
using System;
using System.Collections;
using System.Collections.Generic;
using UnityEngine.Rendering;

namespace UnityEngine
{
    public enum ColorSpace { Uninitialized = -1, Gamma = 0, Linear = 1 }

    public static class QualitySettings
    {
        public static ColorSpace activeColorSpace { get; internal set; }
    }

    public static class SystemInfo
    {
        public static GraphicsDeviceType graphicsDeviceType { get; internal set; }
        public static bool graphicsUVStartsAtTop { get; internal set; }
    }

    public enum RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, ARGB2101010 = 8, DefaultHDR = 9, ARGB64 = 10, ARGBFloat = 11, RGFloat = 12, BGRA32 = 20, RGB111110Float = 22 }
    public enum RenderTextureReadWrite { Default = 0, Linear = 1, sRGB = 2 }

    public class Texture : Object
    {
        public virtual int width { get; set; }
        public virtual int height { get; set; }
        public virtual IntPtr GetNativeTexturePtr() { return IntPtr.Zero; }
    }

    // Each creation gets a distinct fake native pointer; asking a texture that is not created for its
    // pointer creates it, as the engine does, so a test sees a component that revives a released texture.
    public class RenderTexture : Texture
    {
        static long nextNative = 0x10000;
        IntPtr native;
        int w, h;
        internal int creations;
        public RenderTexture(int width, int height, int depth) : this(width, height, depth, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default) { }
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
        {
            w = width; h = height; this.format = format; sRGB = readWrite == RenderTextureReadWrite.sRGB;
        }
        public RenderTextureFormat format { get; set; }
        public bool sRGB { get; private set; }
        // The engine refuses a new size on a created texture: it must be released first.
        public override int width { get { return w; } set { if (IsCreated()) throw new InvalidOperationException("width of a created render texture"); w = value; } }
        public override int height { get { return h; } set { if (IsCreated()) throw new InvalidOperationException("height of a created render texture"); h = value; } }
        public bool IsCreated() { return native != IntPtr.Zero && this; }
        public bool Create()
        {
            if (!this) throw new InvalidOperationException("Create on a destroyed render texture");
            if (!IsCreated()) { native = new IntPtr(nextNative += 0x100); creations++; }
            return true;
        }
        public void Release() { native = IntPtr.Zero; }
        public override IntPtr GetNativeTexturePtr()
        {
            if (!this) throw new NullReferenceException("GetNativeTexturePtr on a destroyed texture");
            if (!IsCreated()) Create();
            return native;
        }
        internal override void OnDestroyedByEngine() { Release(); }
        public static RenderTexture active { get; set; }
    }

    // A game object holds components; adding one adds what it requires first, then wakes and enables
    // it, as the engine does for an active object.
    public sealed class GameObject : Object
    {
        readonly List<Component> components = new List<Component>();
        public GameObject(string name)
        {
            this.name = name;
            transform = AddComponent<Transform>();
        }
        public Transform transform { get; private set; }
        public T AddComponent<T>() where T : Component, new() { return (T)AddComponent(typeof(T)); }
        public T GetComponent<T>() where T : Component
        {
            foreach (Component c in components) if (c is T) return (T)c;
            return null;
        }
        Component AddComponent(Type type)
        {
            foreach (RequireComponent required in type.GetCustomAttributes(typeof(RequireComponent), true))
            {
                bool present = false;
                foreach (Component c in components) present |= required.m_Type0.IsInstanceOfType(c);
                if (!present) AddComponent(required.m_Type0);
            }
            var component = (Component)Activator.CreateInstance(type);
            component.gameObject = this;
            components.Add(component);
            var behaviour = component as Behaviour;
            if (behaviour != null) behaviour.enabled = true;
            foreach (string message in new[] { "Awake", "OnEnable" })
            {
                var method = type.GetMethod(message, System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic);
                if (method != null && method.GetParameters().Length == 0) method.Invoke(component, null);
            }
            return component;
        }
    }

    public class Component : Object
    {
        public GameObject gameObject { get; internal set; }
        public Transform transform { get { return gameObject != null ? gameObject.transform : null; } }
        public T GetComponent<T>() where T : Component { return gameObject != null ? gameObject.GetComponent<T>() : null; }
    }

    public sealed class Transform : Component
    {
        public Transform parent { get; private set; }
        public Vector3 localPosition { get; set; }
        public Quaternion localRotation { get; set; }
        public void SetParent(Transform newParent, bool worldPositionStays) { parent = newParent; }
        // Local axes only as far as the sample's camera needs: the offset is added as it is.
        public void Translate(Vector3 translation, Space relativeTo) { localPosition = localPosition + translation; }
    }

    public class Behaviour : Component
    {
        public bool enabled { get; set; }
        public bool isActiveAndEnabled { get { return enabled && this; } }
    }

    public class Camera : Behaviour
    {
        public delegate void CameraCallback(Camera cam);
        public static CameraCallback onPostRender;
        public RenderTexture targetTexture { get; set; }
        public Rect rect { get; set; }
        public bool orthographic { get; set; }
        public float orthographicSize { get; set; }
        public float aspect { get { return targetTexture != null ? (float)targetTexture.width / targetTexture.height : 1f; } }
        public Camera() { rect = new Rect(0f, 0f, 1f, 1f); }
        // A ray from the viewport point, its origin the point itself: enough to check what was asked.
        public Ray ViewportPointToRay(Vector3 position) { return new Ray(position, new Vector3(0f, 0f, 1f)); }
    }

    public static class Graphics
    {
        public static void Blit(Texture source, RenderTexture dest) { PluginEvents.Blit(source, dest); }
        public static void ExecuteCommandBuffer(CommandBuffer buffer) { buffer.Execute(); }
    }

    public static class GL
    {
        public static void IssuePluginEvent(IntPtr callback, int eventID) { PluginEvents.Issue(callback, eventID); }
    }

    // What reached the engine's render thread: plugin events and blits, in order.
    public static class PluginEvents
    {
        public static IntPtr LastCallback;
        public static int LastEventId;
        public static int IssuedCount;
        public static int BlitCount;
        public static Texture LastBlitSource;
        public static RenderTexture LastBlitDest;
        // Called with each event as it is issued, so a test can look at what the texture was then.
        public static Action<int> OnIssue;

        internal static void Issue(IntPtr callback, int eventId)
        {
            LastCallback = callback;
            LastEventId = eventId;
            IssuedCount++;
            if (OnIssue != null) OnIssue(eventId);
        }

        internal static void Blit(Texture source, RenderTexture dest)
        {
            if (!source || !dest) throw new NullReferenceException("blit with a destroyed texture");
            BlitCount++;
            LastBlitSource = source;
            LastBlitDest = dest;
        }
    }

    public class YieldInstruction { }
    public sealed class WaitForEndOfFrame : YieldInstruction { }
    public sealed class Coroutine : YieldInstruction
    {
        internal readonly IEnumerator routine;
        internal Coroutine(IEnumerator routine) { this.routine = routine; }
    }

    public class MonoBehaviour : Behaviour
    {
        // The engine runs a coroutine up to its first yield at once and resumes it at the end of each frame.
        internal static readonly List<Coroutine> running = new List<Coroutine>();

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            var coroutine = new Coroutine(routine);
            if (routine.MoveNext()) running.Add(coroutine);
            return coroutine;
        }

        public void StopCoroutine(Coroutine coroutine) { running.Remove(coroutine); }

        internal static void ResumeAtEndOfFrame()
        {
            for (int i = running.Count - 1; i >= 0; i--)
                if (!running[i].routine.MoveNext()) running.RemoveAt(i);
        }
    }
}

namespace UnityEngine.Rendering
{
    public enum GraphicsDeviceType { OpenGL2 = 0, Direct3D9 = 1, Direct3D11 = 2, Null = 4, OpenGLCore = 17, Metal = 16, Direct3D12 = 18, Vulkan = 21 }

    public class ScriptableObject : Object { }
    public abstract class RenderPipelineAsset : ScriptableObject { }

    public static class GraphicsSettings
    {
        public static RenderPipelineAsset currentRenderPipeline { get; internal set; }
    }

    public struct RenderTargetIdentifier
    {
        internal readonly RenderTexture texture;
        RenderTargetIdentifier(RenderTexture texture) { this.texture = texture; }
        public static implicit operator RenderTargetIdentifier(Texture texture) { return new RenderTargetIdentifier(texture as RenderTexture); }
    }

    // Recorded commands are plain records, so that a reused buffer allocates nothing frame after frame.
    public class CommandBuffer : IDisposable
    {
        struct Command
        {
            public Texture source;
            public RenderTexture dest;
            public IntPtr callback;
            public int eventId;
            public bool isBlit;
        }
        readonly List<Command> commands = new List<Command>();
        public string name { get; set; }
        public void Clear() { commands.Clear(); }
        public void Blit(Texture source, RenderTargetIdentifier dest) { commands.Add(new Command { source = source, dest = dest.texture, isBlit = true }); }
        public void IssuePluginEvent(IntPtr callback, int eventID) { commands.Add(new Command { callback = callback, eventId = eventID }); }
        public void Release() { commands.Clear(); }
        public void Dispose() { Release(); }
        internal void Execute()
        {
            for (int i = 0; i < commands.Count; i++)
            {
                Command c = commands[i];
                if (c.isBlit) PluginEvents.Blit(c.source, c.dest); else PluginEvents.Issue(c.callback, c.eventId);
            }
        }
    }

    // Commands queued on the context run when it is submitted, as the scriptable pipeline does.
    public struct ScriptableRenderContext
    {
        readonly List<CommandBuffer> queued;
        internal ScriptableRenderContext(List<CommandBuffer> queued) { this.queued = queued; }
        public void ExecuteCommandBuffer(CommandBuffer buffer)
        {
            if (queued == null) throw new InvalidOperationException("a context the pipeline did not hand out");
            queued.Add(buffer);
        }
        public void Submit()
        {
            for (int i = 0; i < queued.Count; i++) queued[i].Execute();
            queued.Clear();
        }
    }

    public static class RenderPipelineManager
    {
        public static event Action<ScriptableRenderContext, Camera> endCameraRendering;
        public static event Action<ScriptableRenderContext, List<Camera>> endContextRendering;

        internal static void RaiseEndCamera(ScriptableRenderContext context, Camera camera)
        {
            if (endCameraRendering != null) endCameraRendering(context, camera);
        }
        internal static void RaiseEndContext(ScriptableRenderContext context, List<Camera> cameras)
        {
            if (endContextRendering != null) endContextRendering(context, cameras);
        }
        internal static int Subscribers
        {
            get
            {
                return (endCameraRendering == null ? 0 : endCameraRendering.GetInvocationList().Length) +
                       (endContextRendering == null ? 0 : endContextRendering.GetInvocationList().Length);
            }
        }
    }
}

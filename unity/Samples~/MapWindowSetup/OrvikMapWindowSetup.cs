// The sample's one script: sets up a top-down map camera, a render texture that follows the window's
// client size and the map window component, and lets the window's mouse and compass move the camera.
using UnityEngine;

namespace Orvik.Samples
{
    [AddComponentMenu("Orvik/Samples/Map Window Setup")]
    [RequireComponent(typeof(OrvikMapWindow))]
    public sealed class OrvikMapWindowSetup : MonoBehaviour
    {
        [SerializeField, Tooltip("How high above this object the map camera looks down.")]
        float cameraHeight = 500f;
        [SerializeField, Tooltip("Half the height of the map shown, in scene units, until the window's saved zoom is read.")]
        float startZoom = 250f;

        OrvikMapWindow window;
        Camera mapCamera;
        RenderTexture mapTexture;
        Vector2 dragFrom;
        bool dragging;
        bool showRemoteAddress;

        void Awake()
        {
            // 1. The map camera: orthographic, straight down, rendering only into the map texture.
            var cameraObject = new GameObject("Orvik map camera");
            cameraObject.transform.SetParent(transform, false);
            cameraObject.transform.localPosition = new Vector3(0f, cameraHeight, 0f);
            cameraObject.transform.localRotation = Quaternion.Euler(90f, 0f, 0f);
            mapCamera = cameraObject.AddComponent<Camera>();
            mapCamera.orthographic = true;
            mapCamera.orthographicSize = startZoom;

            // 2. The map texture, at the window's requested client size to begin with. An 8-bit texture
            // goes to the window as it is; the component copies an HDR one in a linear-space project.
            window = GetComponent<OrvikMapWindow>();
            mapTexture = new RenderTexture(window.Width, window.Height, 24, RenderTextureFormat.ARGB32, RenderTextureReadWrite.sRGB)
            {
                name = "Orvik map",
            };
            mapTexture.Create();
            mapCamera.targetTexture = mapTexture;

            // 3. The component: it shows the texture after the map camera has rendered, and keeps the
            // texture at the window's client size. The map camera draws only into the map texture, so
            // the component may turn it off for the frames the window will not show (minimised, or
            // above the window's frame rate): the map then costs only the frames the player sees.
            window.MapTexture = mapTexture;
            window.MapCamera = mapCamera;
            window.MatchClientSize = true;
            window.RenderMapOnlyWhenShown = true;

            // 4. The window's input moves the camera.
            window.WindowOpened += ApplySavedZoom;
            window.MouseWheel += Zoom;
            window.MouseButtonDown += StartDrag;
            window.MouseMoved += Drag;
            window.MouseButtonUp += (button, position) => dragging = false;
            window.SetRotationRequested += Rotate;
            window.ResetRotationRequested += () => Rotate(0f);
            window.WindowClosed += () => Debug.Log("The player closed the map window; call Reopen() on it to open it again.");
            // The component may have opened its window before this script woke up.
            if (window.IsOpen) ApplySavedZoom();
        }

        // 5. The remote view's address, once the player has switched it on in the window's settings menu
        // ("Remote view"): type it into a tablet's browser. Shown only while F9 says so, as the token in it
        // is the view's only lock and a streamed screen would show it to everyone.
        void OnGUI()
        {
            Event current = Event.current;
            if (current.type == EventType.KeyDown && current.keyCode == KeyCode.F9) showRemoteAddress = !showRemoteAddress;
            string address = showRemoteAddress ? window.RemoteViewUrl : null;
            if (address != null) GUI.Label(new Rect(10f, 10f, 600f, 24f), "Map on a tablet: " + address);
        }

        void OnDestroy()
        {
            if (mapTexture != null) Destroy(mapTexture);
        }

        // The window keeps its zoom from run to run; here the zoom is the camera's half height.
        void ApplySavedZoom()
        {
            mapCamera.orthographicSize = window.PersistedSettings.MapZoom * 0.5f;
        }

        void Zoom(Vector2 position, float notches)
        {
            mapCamera.orthographicSize *= notches > 0f ? 0.8f : 1.25f;
            window.SetMapZoom(mapCamera.orthographicSize * 2f);
        }

        void StartDrag(int button, Vector2 position)
        {
            dragging = button == 0;
            dragFrom = window.PointerToViewportPoint(position);
        }

        // Pans so that the map point under the pointer stays under it.
        void Drag(Vector2 position)
        {
            if (!dragging) return;
            Vector2 to = window.PointerToViewportPoint(position);
            float height = mapCamera.orthographicSize * 2f;
            float width = height * mapCamera.aspect;
            // Along the camera's own axes, which turn with the map.
            mapCamera.transform.Translate(new Vector3((dragFrom.x - to.x) * width, (dragFrom.y - to.y) * height, 0f), Space.Self);
            dragFrom = to;
        }

        void Rotate(float degrees)
        {
            mapCamera.transform.localRotation = Quaternion.Euler(90f, degrees, 0f);
            window.SetMapRotation(degrees);
        }
    }
}

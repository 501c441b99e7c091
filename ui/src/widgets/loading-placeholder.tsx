/** The pulsing "Loading..." shown in place of the whole window while start-up runs. */
export function LoadingPlaceholder() {
  return (
    <div className="loading-placeholder" role="status">
      Loading...
    </div>
  );
}

/**
 * Data management: the export document as a download (named and built by the core), and wiping
 * every local store, after which the page starts again as on a new device.
 */
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { downloadTextFile } from '../../lib/download-file';

export function DataSection({ canEdit }: { canEdit: boolean }) {
  const { t } = useI18n();

  const exportData = async () => {
    if (!window.confirm(t('settings.exportConfirm'))) return;
    try {
      const file = await call('data.export');
      downloadTextFile(file.fileName, file.text, file.mimeType);
    } catch (error) {
      console.error('Exporting the data failed:', error);
    }
  };

  const clearAll = async () => {
    if (!window.confirm(t('settings.clearConfirm'))) return;
    try {
      await call('data.clearAll');
    } catch (error) {
      console.error('Clearing the data failed:', error);
      return;
    }
    window.location.replace('/');
  };

  return (
    <section className="settings-card" aria-labelledby="settings-data">
      <h2 id="settings-data">{t('settings.dataManagement')}</h2>
      <div className="settings-buttons">
        <button type="button" className="button button-secondary" onClick={() => void exportData()}>
          {t('settings.exportData')}
        </button>
        {canEdit && (
          <button type="button" className="button button-danger" onClick={() => void clearAll()}>
            {t('settings.clearAll')}
          </button>
        )}
      </div>
    </section>
  );
}
